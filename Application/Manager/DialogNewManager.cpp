/*
 * Runs the window that lists the store's events or tasks and takes the commands for the selected
 * ones. What is shown depends on m_bShowTasks, m_SelectedFilter and the sort column in the
 * settings: a handler changes one of them, then RefreshList or the list's SortList brings the rows
 * into line. Selection, search and refresh all end in UpdateToolbuttonStatus, which sets buttons,
 * menu entries and totals. A store change arrives as two static callbacks, a detach before it and
 * a queued refresh after it. The constructor makes the list first, because building the menu and
 * the toolbar already uses it.
 */
#include "Application/Manager/DialogNewManager.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"   // wxEVT_CUSTOM_EVENT
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/BitmapPanel.h"
#include "Application/Dialogs/HoverButton.h"
#include "Application/Dialogs/SearchField.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Dialogs/ToolButton.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Dialogs/DialogPrint.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The ids from here to c_IdDetails are how the constructor finds the layout's windows, through
// FindWindow. A changed number must change in the layout too, or that part of the window is left
// out.
constexpr int c_IdPlaceholder = 1000;
constexpr int c_IdEventsHost = 1001;
constexpr int c_IdToolPanel = 1002;
constexpr int c_IdDetails = 1004;
constexpr int c_IdEvents = 100;
constexpr int c_IdTasks = 101;
constexpr int c_IdSearch = 2002;
constexpr int c_IdShowDescriptions = 2014;
constexpr int c_IdSortReverse = 1018;
constexpr int c_IdSortFirst = 1020;
// These are ids of wxEVT_CUSTOM_EVENT, not of menu commands. 2009 is also the Restore entry and
// 2014 the descriptions entry, but the event type differs, so the table keeps them apart.
constexpr int c_EventStoreChanged = 2009;
constexpr int c_EventFilter = 2014;

struct ToolButtonInfo
{
    int id;
    const char* image;
    const char* label;   // empty: the sort title
};
// Indexed by the TOOLBUTTON_ values, so the rows must stay in the order of that enumeration.
// ToggleToolbutton and UpdateToolbuttonStatus also walk runs of neighbouring rows. wxTRANSLATE
// only marks the text for the catalogue; the translation happens in CreateToolbar, when the
// language is known.
const ToolButtonInfo c_ToolButtons[CDialogNewManager::TOOLBUTTON_LAST] = {
    {1014, "toolbutton-original", wxTRANSLATE("Show original")},
    {1015, "toolbutton-current", wxTRANSLATE("Show current")},
    {1016, "toolbutton-upcoming", wxTRANSLATE("Show upcoming")},
    {1017, "toolbutton-sort", ""},
    {1010, "toolbutton-add", wxTRANSLATE("New")},
    {1007, "toolbutton-edit", wxTRANSLATE("Edit")},
    {1006, "toolbutton-delete", wxTRANSLATE("Delete")},
    {1011, "toolbutton-copy", wxTRANSLATE("Copy to")},
    {1012, "toolbutton-move", wxTRANSLATE("Move to")},
    {1013, "toolbutton-change", wxTRANSLATE("Change fields")},
};
// The second menu's entries that need a selection.
const int c_SelectionItems[] = {1007, 1006, 1011, 1012, 1013};

// May return null, so each caller here tests the result and falls back to a default or skips the
// saving.
CConfig* Config()
{
    return CWindowContext::Get().GetConfig();
}

// Turns a length meant for 100 % into one for the current scale and cuts off the fraction: 96
// becomes 120 at a factor of 1.25, and 72 becomes 79 at 1.1.
int Scaled(int length)
{
    return static_cast<int>(length * CUtil::GetDPIScale());
}
}   // namespace

// The table is searched from the top and the first match wins, unless its handler skips the event.
// The single menu ids from 2004 to 2019 lie inside the import range 2000 to 2999, so they must
// stand above it, or they would start an import. The toolbar buttons and the second menu share ids
// and handlers, hence the pairs of EVT_BUTTON and EVT_MENU.
wxBEGIN_EVENT_TABLE(CDialogNewManager, wxFrame)
    EVT_CONTEXT_MENU(CDialogNewManager::OnContextMenu)
    EVT_CHAR_HOOK(CDialogNewManager::OnCharHook)
    EVT_BUTTON(1015, CDialogNewManager::OnShowToggle)
    EVT_BUTTON(1016, CDialogNewManager::OnShowToggle)
    EVT_BUTTON(1014, CDialogNewManager::OnShowToggle)
    EVT_BUTTON(1017, CDialogNewManager::OnSortMenu)
    EVT_BUTTON(1010, CDialogNewManager::OnButtonNew)
    EVT_BUTTON(1007, CDialogNewManager::OnButtonEdit)
    EVT_BUTTON(1006, CDialogNewManager::OnButtonDelete)
    EVT_BUTTON(1011, CDialogNewManager::OnButtonCopy)
    EVT_BUTTON(1012, CDialogNewManager::OnButtonMove)
    EVT_BUTTON(1013, CDialogNewManager::OnButtonChangeFields)
    EVT_MENU(1010, CDialogNewManager::OnButtonNew)
    EVT_MENU(1007, CDialogNewManager::OnButtonEdit)
    EVT_MENU(1006, CDialogNewManager::OnButtonDelete)
    EVT_MENU(1011, CDialogNewManager::OnButtonCopy)
    EVT_MENU(1012, CDialogNewManager::OnButtonMove)
    EVT_MENU(1013, CDialogNewManager::OnButtonChangeFields)
    EVT_MENU(2004, CDialogNewManager::OnMenuClose)
    EVT_MENU(2005, CDialogNewManager::OnMenuPrint)
    EVT_MENU(2008, CDialogNewManager::OnMenuBackup)
    EVT_MENU(2009, CDialogNewManager::OnMenuRestore)
    EVT_MENU(2016, CDialogNewManager::OnMenuSelectAll)
    EVT_MENU(2017, CDialogNewManager::OnMenuSelectNone)
    EVT_MENU(2018, CDialogNewManager::OnMenuSelectToggle)
    EVT_MENU(2019, CDialogNewManager::OnMenuSelectDuplicates)
    EVT_MENU(2014, CDialogNewManager::OnMenuShowDescriptions)
    EVT_MENU_RANGE(2000, 2999, CDialogNewManager::OnMenuImport)
    EVT_MENU_RANGE(3000, 3999, CDialogNewManager::OnMenuExport)
    EVT_MENU_RANGE(1020, 1032, CDialogNewManager::OnSortSelected)
    EVT_MENU(1018, CDialogNewManager::OnSortReverse)
    EVT_COMMAND(2009, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnRefreshList)
    EVT_COMMAND(2014, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnFilterChanged)
    EVT_COMMAND(103, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnButtonDelete)
    EVT_COMMAND(104, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnButtonEdit)
    EVT_COMMAND(2017, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnResetAlarm)
    EVT_COMMAND(2018, wxEVT_CUSTOM_EVENT, CDialogNewManager::OnResetStatus)
    EVT_BUTTON(100, CDialogNewManager::OnChangeListContent)
    EVT_BUTTON(101, CDialogNewManager::OnChangeListContent)
    EVT_TEXT(2002, CDialogNewManager::OnSearchText)
    EVT_LISTBOX(1003, CDialogNewManager::OnComponentSelected)
    EVT_LISTBOX_DCLICK(1003, CDialogNewManager::OnComponentDoubleClick)
    EVT_BUTTON(5100, CDialogNewManager::OnOK)
    EVT_CLOSE(CDialogNewManager::OnClose)
    EVT_SET_FOCUS(CDialogNewManager::OnFocus)
wxEND_EVENT_TABLE()

CDialogNewManager::CDialogNewManager()
{
    if (!CLayoutResources::With("newmanager")->LoadFrame(this, nullptr, m_DialogName))
    {
        // Without its layout the window still lists the items: a plain frame with the list.
        CLog::Error("The window layout \"NewManager\" is missing: the manager shows only its list");
        Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, m_DialogName);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxPanel(this, c_IdPlaceholder), 1, wxEXPAND);
        SetSizer(sizer);
    }
    // Find looks the window up by this name, so Open and the store callbacks depend on it.
    SetName(m_DialogName);
    SetMinSize(wxSize(800, 500));
    SetTitle(CWindowContext::TitleOf(_("Manager")));
    // Set before the toolbar is built, because the sort button's title and the choice of sort
    // column read it. It also agrees with the Events page button made active below.
    m_bShowTasks = false;
    m_DontClose = false;

    m_DetailsText = dynamic_cast<wxStaticText*>(FindWindow(c_IdDetails));
    // The layout only reserves a place. The real list is created under the same parent and put
    // into the same sizer, and the placeholder is destroyed. The plain frame above has such a
    // panel as well, so both ways of building the window meet here.
    wxWindow* placeholder = FindWindow(c_IdPlaceholder);
    wxSizer* placeholderSizer = placeholder ? placeholder->GetContainingSizer() : nullptr;
    if (placeholder && placeholderSizer)
    {
        m_ComponentListBox = new CComponentListBox(placeholder->GetParent(), CComponentListBox::c_Id);
        placeholderSizer->Detach(placeholder);
        placeholder->Destroy();
        placeholderSizer->Add(m_ComponentListBox, 1, wxEXPAND);
    }
    else
    {
        // The list is there in any case, so no command fails on a missing list.
        CLog::Error("The manager's layout has no place for its list");
        m_ComponentListBox = new CComponentListBox(this, CComponentListBox::c_Id);
        m_ComponentListBox->Hide();
    }

    // Needs the list to exist already: the descriptions entry passes its state on to it.
    CreateMenu();

    // The layout's page column and tool row are sized for 100 %: they grow with the scale.
    for (auto [id, size] : {std::make_pair(c_IdEventsHost, wxSize(96, -1)), std::make_pair(c_IdToolPanel, wxSize(-1, 72))})
        if (wxWindow* panel = FindWindow(id))
            panel->SetMinSize(wxSize(size.x < 0 ? -1 : Scaled(size.x), size.y < 0 ? -1 : Scaled(size.y)));
    if (wxWindow* host = FindWindow(c_IdEventsHost); host && host->GetSizer())
    {
        m_ButtonPanel = new CBitmapPanel(host, true, wxDefaultSize);
        m_ButtonPanel->SetCenterImage("button-settings-bg-normal.png");
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        auto* events = new CHoverButton(_("Events"), m_ButtonPanel, c_IdEvents, "button-manager-events",
                                        "button-settings-bg", false);
        buttons->Add(events, 0);
        buttons->Add(new CHoverButton(_("Tasks"), m_ButtonPanel, c_IdTasks, "button-manager-tasks",
                                      "button-settings-bg", false),
                     0);
        buttons->Add(new CHoverButton(wxString(), m_ButtonPanel, wxID_ANY, wxString(), "button-settings-bg", true), 0);
        m_ButtonPanel->SetSizer(buttons);
        m_ButtonPanel->Layout();
        host->GetSizer()->Add(m_ButtonPanel, 1, wxEXPAND);
        host->Layout();
        events->SetActive();
    }

    m_pToolPanel = dynamic_cast<wxPanel*>(FindWindow(c_IdToolPanel));
    // Without a sizer there is nowhere to put the buttons, so the panel is then treated as
    // missing. m_pToolPanel becomes null, which later handlers test before they lay it out, and
    // m_ToolButtons and m_SearchEdit are not filled.
    if (m_pToolPanel && m_pToolPanel->GetSizer())
    {
        CreateToolbar(m_pToolPanel);
        m_pToolPanel->GetSizer()->Add(CreateSearch(m_pToolPanel), 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    }
    else
    {
        CLog::Error("The manager's layout has no tool panel");
        m_pToolPanel = nullptr;
    }

    CConfig* config = Config();
    // The setting holds the id of one of the three view buttons, as OnShowToggle stored it.
    // RefreshList compares it with the c_View values; an id that matches none of them gives an
    // empty list.
    m_SelectedFilter = config ? config->ManagerActiveFilter.GetValue() : c_ViewOriginal;
    ToggleToolbutton(m_SelectedFilter);
    // The listener is a pair of static functions that look the window up at each call. The store
    // therefore holds no pointer to this window that could outlive it.
    if (CCalendarManager* store = CCalendarContext::Get().GetCalendarManager())
        store->SetManagerListener({&CDialogNewManager::StoreChanging, &CDialogNewManager::StoreChanged});
    RefreshList(false);
    if (m_SearchEdit)
    {
        m_SearchEdit->SetFocus();
        // The toolkit gives a frame its first control's focus when it is first activated: the
        // search box takes it back then.
        Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
            // Passes the event on, so the frame's own activation handling still runs.
            // m_SearchFocused limits the rest to the first activation; later ones leave the focus
            // where the user had it.
            event.Skip();
            if (!event.GetActive() || m_SearchFocused)
                return;
            m_SearchFocused = true;
            // Delayed until the current event is done, because the frame sets its own focus during
            // activation and would override a focus set right here.
            CallAfter([this] { m_SearchEdit->SetFocus(); });
        });
    }
    Layout();
    // Uses the same group and name as SaveWindowPosition in OnClose. The two calls must keep
    // matching for the saved place to be found again.
    CUtil::PlaceDialog(this, "Dialog", m_DialogName, 0, wxSize(800, 600), false);
    // A size kept from before may be too small for the toolbar at a larger scale.
    CLayoutResources::GrowToFit(this);
}

CDialogNewManager::~CDialogNewManager()
{
    // The store may be gone already (the application ends); its listener finds no window then.
    ReleaseExchangeHandlers();
}

// Frees the handlers CreateMenu made, which this window owns. It runs in OnClose and again in the
// destructor; clearing both arrays makes the second run do nothing instead of deleting twice.
void CDialogNewManager::ReleaseExchangeHandlers()
{
    for (CCalendarHandler* handler : m_Importers)
        delete handler;
    for (CCalendarHandler* handler : m_Exporters)
        delete handler;
    m_Importers.clear();
    m_Exporters.clear();
}

// Returns null when no window is open, and also for one that is closing: Destroy deletes a frame
// only later, and until then it can still be found by name. Callers so never work on a window on
// its way out.
CDialogNewManager* CDialogNewManager::Find()
{
    auto* window = dynamic_cast<CDialogNewManager*>(wxWindow::FindWindowByName("NewManager"));
    return window && !window->IsBeingDeleted() ? window : nullptr;
}

// Keeps to one manager window: an open one is shown and raised, otherwise a new one is made. It
// must be created with new and never deleted by the caller, since it ends itself through Destroy
// in OnClose.
CDialogNewManager* CDialogNewManager::Open()
{
    CDialogNewManager* window = Find();
    if (window)
    {
        window->Show();
        window->Raise();
        // The frame's own focus would go to its first control; the search box is where the
        // user types.
        if (window->m_SearchEdit)
            window->m_SearchEdit->SetFocus();
        else
            window->SetFocus();
        return window;
    }
    window = new CDialogNewManager();
    window->Show();
    window->Raise();
    return window;
}

// Called before the store changes. The list is detached first, so that it does not go on using
// items while they are replaced; the refresh queued by StoreChanged fills it again.
void CDialogNewManager::StoreChanging()
{
    if (CDialogNewManager* window = Find(); window && window->m_ComponentListBox)
        window->m_ComponentListBox->Detach();
}

// Collects a burst of changes into one refresh. The first call sets m_RefreshQueued and queues the
// event, and further calls return early until RefreshList clears the flag: three changes in a row
// rebuild the list once. Queuing also moves the rebuild out of the store's own call.
void CDialogNewManager::StoreChanged()
{
    CDialogNewManager* window = Find();
    if (!window || window->m_RefreshQueued)
        return;
    window->m_RefreshQueued = true;
    wxQueueEvent(window, new wxCommandEvent(wxEVT_CUSTOM_EVENT, c_EventStoreChanged));
}

// ---- Building ----------------------------------------------------------------------------------

wxWindow* CDialogNewManager::CreateSearch(wxPanel* pPanel)
{
    m_SearchEdit = new CSearchField(pPanel, c_IdSearch, _("Search"));
    return m_SearchEdit;
}

void CDialogNewManager::CreateToolbar(wxWindow* pParent)
{
    wxSizer* sizer = pParent->GetSizer();
    sizer->AddSpacer(5);
    for (int i = 0; i < TOOLBUTTON_LAST; ++i)
    {
        if (i == TOOLBUTTON_SORT || i == TOOLBUTTON_NEW)
            sizer->AddSpacer(20);
        m_ToolButtons[i] = new CToolButton(pParent, c_ToolButtons[i].id, c_ToolButtons[i].image);
        if (*c_ToolButtons[i].label)
            m_ToolButtons[i]->SetLabel(wxGetTranslation(c_ToolButtons[i].label));
        sizer->Add(m_ToolButtons[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    // Both calls come after the loop because they work on the finished buttons. The sort button
    // has no fixed label and gets its first one here.
    SetSortButtonTitle();
    UpdateToolbuttonStatus();
}

// Fills the menus the layout provides, which are recognised only by their position in the bar:
// files first, editing second, view third. A menu that is absent is passed over, and the plain
// frame without a menu bar gets none of this.
void CDialogNewManager::CreateMenu()
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    if (wxMenu* first = bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr)
    {
        auto* importMenu = new wxMenu;
        auto* exportMenu = new wxMenu;
        if (CPluginManager* table = CAppContext::Get().GetPluginManager())
            for (const auto& plugin : table->GetAllPlugins())
            {
                // Support for events or for tasks is enough. A plugin that can both import and
                // export appears in both submenus, with a handler of its own in each array.
                const int flags = plugin->eventSupportFlags | plugin->taskSupportFlags;
                if (flags & SUPPORT_IMPORT)
                {
                    // The id is taken from the array's size before the handler is added, so an
                    // entry's offset is its handler's index: the third importer gets
                    // c_IdImportFirst + 2 and sits at m_Importers[2]. Keep the entry and the
                    // push_back together, or ids and handlers drift apart.
                    CContextMenu::AppendMenuItem(importMenu, c_IdImportFirst + static_cast<int>(m_Importers.size()),
                                                 wxGetTranslation(plugin->name), "import.png", wxString(), false,
                                                 nullptr);
                    m_Importers.push_back(table->CreateCalendarHandler(plugin->name, wxString()));
                }
                if (flags & SUPPORT_EXPORT)
                {
                    CContextMenu::AppendMenuItem(exportMenu, c_IdExportFirst + static_cast<int>(m_Exporters.size()),
                                                 wxGetTranslation(plugin->name), "export.png", wxString(), false,
                                                 nullptr);
                    m_Exporters.push_back(table->CreateCalendarHandler(plugin->name, wxString()));
                }
            }
        CContextMenu::AppendSubMenu(first, _("Import"), "import.png", importMenu);
        CContextMenu::AppendSubMenu(first, _("Export"), "export.png", exportMenu);
        first->AppendSeparator();
        CContextMenu::AppendMenuItem(first, 2005, _("Print..."), "printer.png", wxString(), false, nullptr);
        first->AppendSeparator();
        CContextMenu::AppendMenuItem(first, 2008, _("Backup"), "backup.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(first, 2009, _("Restore"), "restore.png", wxString(), false, nullptr);
        first->AppendSeparator();
        CContextMenu::AppendMenuItem(first, 2004, _("Close"), "cross.png", wxString(), false, nullptr);
    }
    if (wxMenu* second = bar->GetMenuCount() > 1 ? bar->GetMenu(1) : nullptr)
    {
        CContextMenu::AppendMenuItem(second, 1010, _("New"), "add.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(second, 1007, _("Edit"), "pencil.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(second, 1006, _("Delete"), "delete.png", wxString(), false, nullptr);
        second->AppendSeparator();
        CContextMenu::AppendMenuItem(second, 1011, _("Copy to"), "page_white_copy.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(second, 1012, _("Move to"), "page_white_move.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(second, 1013, _("Change fields"), "asterisk_orange.png", wxString(), false,
                                     nullptr);
        second->AppendSeparator();
        CContextMenu::AppendMenuItem(second, 2016, _("Select all"), "select-all.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(second, 2017, _("Select none"), "select-none.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(second, 2018, _("Toggle selection"), "select-toggle.png", wxString(), false,
                                     nullptr);
        CContextMenu::AppendMenuItem(second, 2019, _("Select duplicates"), "select-dupes.png", wxString(), false,
                                     nullptr);
    }
    if (wxMenu* third = bar->GetMenuCount() > 2 ? bar->GetMenu(2) : nullptr)
    {
        // This entry comes from the layout and is not added here. The pointer belongs to the menu
        // and stays null when the layout lacks the entry, which the later users test.
        m_pMenuItemShowDescriptions = third->FindItem(c_IdShowDescriptions);
        if (m_pMenuItemShowDescriptions)
        {
            CConfig* config = Config();
            m_pMenuItemShowDescriptions->Check(config ? config->ManagerShowDescriptions.GetValue() : true);
            m_ComponentListBox->SetShowDescriptions(m_pMenuItemShowDescriptions->IsChecked());
        }
    }
}

// ---- State ---------------------------------------------------------------------------------

void CDialogNewManager::ToggleToolbutton(int id)
{
    // Sets all three view buttons, not just the clicked one, so they act like radio buttons: the
    // one with the given id is pressed and the others are released.
    for (int i = TOOLBUTTON_ORIGINAL; i <= TOOLBUTTON_UPCOMING; ++i)
        if (m_ToolButtons[i])
            m_ToolButtons[i]->SetToggle(c_ToolButtons[i].id == id);
}

// Brings everything that depends on the selection up to date. It must run after each change of the
// rows, the filter or the selection, or commands would stay enabled with nothing selected.
void CDialogNewManager::UpdateToolbuttonStatus()
{
    const size_t selected = m_ComponentListBox ? m_ComponentListBox->GetSelectedCount() : 0;
    const size_t shown = m_ComponentListBox ? m_ComponentListBox->GetShownCount() : 0;
    for (int i = TOOLBUTTON_EDIT; i <= TOOLBUTTON_CHANGE; ++i)
        if (m_ToolButtons[i])
            m_ToolButtons[i]->SetEnabled(selected != 0);
    // The entry is looked up first, because wxMenuBar::Enable raises an assertion for an id the
    // bar does not have.
    if (wxMenuBar* bar = GetMenuBar())
        for (int id : c_SelectionItems)
            if (bar->FindItem(id))
                bar->Enable(id, selected != 0);
    UpdateDetails(shown, selected);
}

void CDialogNewManager::UpdateDetails(size_t count, size_t selectedCount)
{
    // The counts are cast to int to match %i, as size_t is wider on 64-bit systems and
    // wxString::Format checks argument types.
    if (m_DetailsText)
        m_DetailsText->SetLabel(wxString::Format(_("Total: %i (Selected: %i)"), static_cast<int>(count),
                                                 static_cast<int>(selectedCount)));
}

// The number is the sort key, from 1 to 12, and its sign the direction: 3 sorts by summary and -3
// does so in reverse. Events and tasks each have their own setting, so the result depends on
// m_bShowTasks. Without settings, tasks sort by due time (2) and events by start time (1).
int CDialogNewManager::GetSortColumn() const
{
    const CConfig* config = Config();
    if (!config)
        return m_bShowTasks ? 2 : 1;
    return m_bShowTasks ? config->ManagerTodoSortColumn.GetValue() : config->ManagerEventSortColumn.GetValue();
}

void CDialogNewManager::SetSortColumn(int column)
{
    CConfig* config = Config();
    if (!config)
        return;
    if (m_bShowTasks)
        config->ManagerTodoSortColumn = column;
    else
        config->ManagerEventSortColumn = column;
}

// The direction does not show in the title, hence the absolute value. Key 2 is the one whose
// wording differs between tasks and events; key 1 is handled by the default branch.
void CDialogNewManager::SetSortButtonTitle()
{
    wxString title;
    switch (std::abs(GetSortColumn()))
    {
    case 2:
        title = m_bShowTasks ? _("Sort by due time") : _("Sort by end time");
        break;
    case 3:
        title = _("Sort by summary");
        break;
    case 4:
        title = _("Sort by location");
        break;
    case 5:
        title = _("Sort by calendar");
        break;
    case 6:
        title = _("Sort by category");
        break;
    case 7:
        title = _("Sort by url");
        break;
    case 8:
        title = _("Sort by repeat");
        break;
    case 9:
        title = _("Sort by priority");
        break;
    case 10:
        title = _("Sort by status");
        break;
    case 11:
        title = _("Sort by create time");
        break;
    case 12:
        title = _("Sort by modify time");
        break;
    default:
        title = _("Sort by start time");
        break;
    }
    if (CToolButton* button = m_ToolButtons[TOOLBUTTON_SORT])
    {
        button->SetLabel(title);
        button->Refresh();
    }
}

void CDialogNewManager::RefreshList(bool pPreserve)
{
    // Cleared before the rows are read, so a store change that comes after this point queues a
    // refresh of its own.
    m_RefreshQueued = false;
    if (!m_ComponentListBox)
        return;
    const icalcomponent_kind kind = m_bShowTasks ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    // The view picks the two flags: none for original, the first for current, both for upcoming.
    // The rows start out empty and stay so for an unknown filter.
    CListBoxComponentArray rows;
    if (m_SelectedFilter == c_ViewOriginal)
        rows = CreateListItems(kind, false, false);
    else if (m_SelectedFilter == c_ViewCurrent)
        rows = CreateListItems(kind, true, false);
    else if (m_SelectedFilter == c_ViewUpcoming)
        rows = CreateListItems(kind, true, true);
    m_ComponentListBox->SetListItems(rows, pPreserve, GetSortColumn());
    UpdateToolbuttonStatus();
}

void CDialogNewManager::Later(const char* what)
{
    CLog::DebugArgs("CDialogNewManager: %hs comes in a later version", what);
}

// ---- Handlers --------------------------------------------------------------------------------

void CDialogNewManager::OnCharHook(wxKeyEvent& event)
{
    // This handler sees keys before the focused control does. Everything except a closing Escape
    // must be skipped, or typing in the search box would have no effect.
    if (event.GetKeyCode() == WXK_ESCAPE && !m_DontClose)
    {
        Close();
        return;
    }
    event.Skip();
}

void CDialogNewManager::OnShowToggle(wxCommandEvent& event)
{
    m_SelectedFilter = event.GetId();
    if (CConfig* config = Config())
    {
        config->ManagerActiveFilter = m_SelectedFilter;
        config->Save(false);
    }
    // The old rows go before the search text is emptied, so a text event from that finds no rows
    // of the former view to filter. RefreshList then loads the new view.
    m_ComponentListBox->ClearItems();
    if (m_SearchEdit)
        m_SearchEdit->SetValue(wxString());
    RefreshList(false);
    ToggleToolbutton(m_SelectedFilter);
}

wxMenu* CDialogNewManager::CreateSortMenu() const
{
    static const char* const c_Keys[] = {wxTRANSLATE("Start time"), wxTRANSLATE("End time"),
                                         wxTRANSLATE("Summary"),    wxTRANSLATE("Location"),
                                         wxTRANSLATE("Calendar"),   wxTRANSLATE("Category"),
                                         wxTRANSLATE("Url"),        wxTRANSLATE("Recurrence"),
                                         wxTRANSLATE("Priority"),   wxTRANSLATE("Status"),
                                         wxTRANSLATE("Create time"), wxTRANSLATE("Modify time")};
    const int column = GetSortColumn();
    auto* menu = new wxMenu;
    for (int n = 1; n <= 12; ++n)
    {
        // Priority and status are offered for tasks only. The remaining entries keep their
        // numbers, so an id still gives its key: c_IdSortFirst + 11 is the create time in both
        // menus.
        if ((n == 9 || n == 10) && !m_bShowTasks)
            continue;
        wxMenuItem* item = menu->AppendRadioItem(c_IdSortFirst + n, wxGetTranslation(c_Keys[n - 1]));
        if (n == std::abs(column))
            item->Check(true);
    }
    // The separator also ends the radio group, which keeps the reverse entry an independent tick.
    // With a column of -3, Summary is chosen and Reverse sorting is ticked.
    menu->AppendSeparator();
    menu->AppendCheckItem(c_IdSortReverse, _("Reverse sorting"))->Check(column < 0);
    return menu;
}

void CDialogNewManager::OnSortMenu(wxCommandEvent&)
{
    wxMenu* menu = CreateSortMenu();
    CToolButton* button = m_ToolButtons[TOOLBUTTON_SORT];
    // PopupMenu expects client coordinates of this window, while the button gives its place on the
    // screen. Adding the button's height opens the menu just below it.
    wxPoint place = button ? ScreenToClient(button->GetScreenPosition()) : wxPoint();
    if (button)
        place.y += button->GetSize().y;
    PopupMenu(menu, place);
    // PopupMenu returns once the menu is dismissed, so the menu, which no menu bar owns, can be
    // deleted here.
    delete menu;
    if (m_pToolPanel)
    {
        m_pToolPanel->Layout();
        m_pToolPanel->Refresh();
    }
}

void CDialogNewManager::OnSortSelected(wxCommandEvent& event)
{
    // The id gives the key and the current sign is kept: with -5 in use, id 1023 gives 3 and then
    // -3. Choosing another key therefore does not undo a reversed order.
    int column = event.GetId() - c_IdSortFirst;
    if (GetSortColumn() < 0)
        column = -column;
    SetSortColumn(column);
    SetSortButtonTitle();
    m_ComponentListBox->SortList(column);
    // The new title may have another width, so the tool row is laid out again.
    if (m_pToolPanel)
        m_pToolPanel->Layout();
}

// Flips only the sign, 3 to -3 and back. The button's title ignores the sign and needs no update.
void CDialogNewManager::OnSortReverse(wxCommandEvent&)
{
    const int column = -GetSortColumn();
    SetSortColumn(column);
    m_ComponentListBox->SortList(column);
}

void CDialogNewManager::OnMenuClose(wxCommandEvent&)
{
    Close();
}

void CDialogNewManager::OnMenuPrint(wxCommandEvent&)
{
    CDialogPrint dialog(this, !m_bShowTasks);
    dialog.SetItems(m_ComponentListBox->GetAllItemGuids());
    dialog.SetSelected(m_ComponentListBox->GetSelectedItemGuids());
    (void)dialog.ShowModal();
}

void CDialogNewManager::OnMenuShowDescriptions(wxCommandEvent&)
{
    // wxWidgets has already switched the tick when this runs, so the handler just reads it. The
    // setting is written in OnClose.
    if (m_pMenuItemShowDescriptions)
        m_ComponentListBox->SetShowDescriptions(m_pMenuItemShowDescriptions->IsChecked());
}

void CDialogNewManager::OnRefreshList(wxCommandEvent&)
{
    // Unlike a change of view or page, a store change leaves the user on the same list, so true is
    // passed for pPreserve.
    RefreshList(true);
}

void CDialogNewManager::OnFilterChanged(wxCommandEvent& event)
{
    // Only the box is filled here. The list follows through the box's text event and OnSearchText,
    // so the visible text and the filter agree.
    if (m_SearchEdit)
        m_SearchEdit->SetValue(event.GetString());
}

void CDialogNewManager::OnChangeListContent(wxCommandEvent& event)
{
    // Must come first: RefreshList and SetSortButtonTitle both read it to choose the kind of item
    // and its own sort column.
    m_bShowTasks = event.GetId() == c_IdTasks;
    RefreshList(false);
    if (m_SearchEdit)
        m_SearchEdit->SetValue(wxString());
    SetSortButtonTitle();
    if (m_ButtonPanel)
        m_ButtonPanel->SetFocus();
    Layout();
}

void CDialogNewManager::OnSearchText(wxCommandEvent&)
{
    // A text event sent while the field is still being constructed would arrive before
    // m_SearchEdit is assigned.
    if (!m_SearchEdit)
        return;
    m_ComponentListBox->SetFilter(m_SearchEdit->GetValue());
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnComponentSelected(wxCommandEvent&)
{
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnOK(wxCommandEvent&)
{
    Close();
}

void CDialogNewManager::OnClose(wxCloseEvent& event)
{
    // While m_DontClose is set, the window stays open. Veto is called only when the event allows
    // it, since wxWidgets asserts otherwise.
    if (m_DontClose)
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    ReleaseExchangeHandlers();
    CConfig* config = Config();
    // The tick is read before Destroy, because the menu entry goes with the frame.
    if (config && m_pMenuItemShowDescriptions)
        config->ManagerShowDescriptions = m_pMenuItemShowDescriptions->IsChecked();
    CUtil::SaveWindowPosition("Dialog", m_DialogName, this);
    // Deletes the frame later, once pending events are handled, so returning from this handler is
    // still valid. A plain delete here would not be.
    Destroy();
}

// Makes sure the whole tool row fits, now that the buttons have their real widths. The minimum
// becomes their sum plus 300: buttons of 700 in total give 1000, and a window 800 wide is widened
// to that. A wider window keeps its size, and the height is not changed here beyond the minimum of
// 500.
void CDialogNewManager::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!m_pToolPanel)
        return;
    int width = 0;
    for (CToolButton* button : m_ToolButtons)
        if (button)
            width += button->GetSize().x;
    SetMinSize(wxSize(width + 300, 500));
    if (GetSize().x < width + 300)
        SetSize(width + 300, GetSize().y);
}

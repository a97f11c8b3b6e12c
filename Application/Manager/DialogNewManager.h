#pragma once
// CDialogNewManager: the manager window. One frame, named "NewManager" (there is at most one;
// the control window finds it by that name), that lists every event or every task of the
// component store in its item list (CComponentListBox), in three views: as stored (1014), at
// the current occurrence (1015) or upcoming (1016). A search box filters the list, a sort
// button chooses one of twelve sort keys, a count line tells how many rows are shown and
// selected, and the toolbar and menus reach the commands on the selection.
//
// The rows point into the store's records: the store tells the window before it changes them
// (the list lets go of its rows) and queues the custom event 2009 afterwards (the rows are
// built again, keeping search, selection and scroll position). GUI thread only.

#include <libical/ical.h>
#include <wx/frame.h>

#include "Application/Manager/ListBoxComponent.h"
#include "Application/Model/CalendarComponent.h"

class CBitmapPanel;
class CCalendarManager;
class CComponentListBox;
class CSearchField;
class CToolButton;
class wxMenu;
class wxMenuItem;
class wxPanel;
class wxStaticText;

class CDialogNewManager : public wxFrame
{
public:
    enum eToolButton
    {
        TOOLBUTTON_ORIGINAL = 0,
        TOOLBUTTON_CURRENT,
        TOOLBUTTON_UPCOMING,
        TOOLBUTTON_SORT,
        TOOLBUTTON_NEW,
        TOOLBUTTON_EDIT,
        TOOLBUTTON_DELETE,
        TOOLBUTTON_COPY,
        TOOLBUTTON_MOVE,
        TOOLBUTTON_CHANGE,
        TOOLBUTTON_LAST
    };
    // The views, also the ids of their buttons.
    static constexpr int c_ViewOriginal = 1014;
    static constexpr int c_ViewCurrent = 1015;
    static constexpr int c_ViewUpcoming = 1016;
    // The File menu's importers and exporters: these ids plus their index.
    static constexpr int c_IdImportFirst = 2000;
    static constexpr int c_IdExportFirst = 3000;

    CDialogNewManager();
    ~CDialogNewManager() override;
    CDialogNewManager(const CDialogNewManager&) = delete;
    CDialogNewManager& operator=(const CDialogNewManager&) = delete;

    // The open manager window, or null.
    static CDialogNewManager* Find();
    // Shows, raises and focuses the open manager window, or makes one.
    static CDialogNewManager* Open();
    // What the store's listener does: lets the open window's rows go before the store changes
    // its records, and queues the event 2009 to it afterwards (once until it is handled).
    static void StoreChanging();
    static void StoreChanged();

    // Builds the rows of the store's items of the kind (VEVENT or VTODO) for a view; the caller
    // owns them. bMoveDates moves a series to its occurrence not before now, bRemoveOld also
    // skips exception dates and drops what lies wholly in the past.
    CListBoxComponentArray CreateListItems(icalcomponent_kind type, bool bMoveDates, bool bRemoveOld);
    // Links each task row to its parent's row and sets its sub-task level.
    static void UpdateParentRelations(CListBoxComponentArray& arrayResult);
    void RefreshList(bool pPreserve);

    CComponentListBox* GetListBox() const { return m_ComponentListBox; }
    CSearchField* GetSearchEdit() const { return m_SearchEdit; }
    CToolButton* GetToolButton(eToolButton button) const { return m_ToolButtons[button]; }
    wxStaticText* GetDetailsText() const { return m_DetailsText; }
    bool IsShowingTasks() const { return m_bShowTasks; }
    int GetSelectedFilter() const { return m_SelectedFilter; }
    wxMenuItem* GetShowDescriptionsItem() const { return m_pMenuItemShowDescriptions; }
    // The sort column that applies: the task list's while tasks are shown, else the events'.
    int GetSortColumn() const;
    // The sort menu as it pops up (the caller deletes it).
    wxMenu* CreateSortMenu() const;
    // The window's menu over the list (the caller deletes it).
    wxMenu* CreateContextMenu() const;
    void SetDontClose(bool bDontClose) { m_DontClose = bDontClose; }

    void UpdateToolbuttonStatus();
    void UpdateDetails(size_t count, size_t selectedCount);

private:
    wxWindow* CreateSearch(wxPanel* pPanel);
    void CreateToolbar(wxWindow* pParent);
    void CreateMenu();
    void ToggleToolbutton(int id);
    void SetSortButtonTitle();
    void SetSortColumn(int column);
    // An editor for the item of the UID, or for a new item of the shown kind (empty UID).
    void OpenEditor(const wxString& uid);
    // Copies the selected items into a calendar the user picks, or moves them there.
    void CopyOrMove(bool move);
    // Deletes the importers and exporters of the File menu.
    void ReleaseExchangeHandlers();
    void Later(const char* what);

    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnShowToggle(wxCommandEvent& event);
    void OnSortMenu(wxCommandEvent& event);
    void OnSortSelected(wxCommandEvent& event);
    void OnSortReverse(wxCommandEvent& event);
    void OnButtonNew(wxCommandEvent& event);
    void OnButtonEdit(wxCommandEvent& event);
    void OnButtonDelete(wxCommandEvent& event);
    void OnButtonCopy(wxCommandEvent& event);
    void OnButtonMove(wxCommandEvent& event);
    void OnButtonChangeFields(wxCommandEvent& event);
    void OnMenuClose(wxCommandEvent& event);
    void OnMenuPrint(wxCommandEvent& event);
    void OnMenuBackup(wxCommandEvent& event);
    void OnMenuRestore(wxCommandEvent& event);
    void OnMenuSelectAll(wxCommandEvent& event);
    void OnMenuSelectNone(wxCommandEvent& event);
    void OnMenuSelectToggle(wxCommandEvent& event);
    void OnMenuSelectDuplicates(wxCommandEvent& event);
    void OnMenuShowDescriptions(wxCommandEvent& event);
    void OnMenuImport(wxCommandEvent& event);
    void OnMenuExport(wxCommandEvent& event);
    void OnRefreshList(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnResetAlarm(wxCommandEvent& event);
    void OnResetStatus(wxCommandEvent& event);
    void OnChangeListContent(wxCommandEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnComponentSelected(wxCommandEvent& event);
    void OnComponentDoubleClick(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnFocus(wxFocusEvent& event);

    CComponentListBox* m_ComponentListBox = nullptr;
    wxString m_DialogName = "NewManager";
    bool m_DontClose = false;
    bool m_bShowTasks = false;
    int m_SelectedFilter = c_ViewOriginal;
    CBitmapPanel* m_ButtonPanel = nullptr;
    CSearchField* m_SearchEdit = nullptr;
    wxStaticText* m_DetailsText = nullptr;
    wxPanel* m_pToolPanel = nullptr;
    CToolButton* m_ToolButtons[TOOLBUTTON_LAST] = {};
    wxMenuItem* m_pMenuItemShowDescriptions = nullptr;
    CHandlerArray m_Importers;   // owned; entry i answers menu id 2000 + i
    CHandlerArray m_Exporters;   // owned; entry i answers menu id 3000 + i
    bool m_RefreshQueued = false;   // an event 2009 waits to be handled
    bool m_SearchFocused = false;   // the search box had the focus once the frame was active

    wxDECLARE_EVENT_TABLE();
};

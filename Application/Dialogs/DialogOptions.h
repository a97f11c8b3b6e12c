#pragma once
// CDialogOptions: the options dialog, one resizable, modeless window named "Options" (the control
// window finds and raises an open one instead of making a second). A side bar of page buttons
// at the left shows one page at a time: General (global window settings, language, opacity with
// a live preview, font scale), Calendars (the calendar list and the chosen calendar's settings
// grid), Skins (the installed skins and the active skin windows) and Advanced (every advanced
// setting in a grid, with a search).
//
// The pages edit copies: nothing reaches the settings until OK, which writes the pages in a fixed
// order, saves the settings file (through a temporary file renamed over the old one) and asks the
// control window for the settings refresh: event 2001 (reload the calendars) when something about
// the calendars changed, 2019 otherwise. Deleting an offline copy, authorising a calendar, the
// opacity preview and "Reset all settings" act at once.
//
// A calendar whose source type could not be loaded is listed greyed and inert: it cannot be
// edited or removed, and OK writes it back as it was. An authorisation's code goes to the
// calendar it was started for, never to another; a code for a calendar removed meanwhile is
// dropped. Passwords in the grids are masked and never logged.
//
// The class is split by concern: DialogOptions.cpp (frame, side bar, OK, Cancel, reset, help),
// DialogOptionsGeneral.cpp, DialogOptionsCalendars.cpp, DialogOptionsSkinsPage.cpp (the Skins
// page), DialogOptionsSkins.cpp (the skin window records) and DialogOptionsAdvanced.cpp.
// GUI thread only.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/treebase.h>

#include "Application/Core/StringTypes.h"
#include "Application/Dialogs/AdvancedSettingsGrid.h"
#include "Application/Dialogs/SkinTreeData.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Settings/Config.h"

class CBitmapPanel;
struct SkinInfo;
class CCalendarListBox;
class CDialogSkinSettings;
class CHoverButton;
class CHtmlWindow;
class CSearchField;
class CWizardCalendar;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxScrollEvent;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxHtmlLinkEvent;
class wxTreeCtrl;
class wxTreeEvent;
class wxWindowModalDialogEvent;

// Skin name -> its description; null for a skin that could not be described.
typedef std::map<wxString, std::unique_ptr<SkinInfo>> CSkinInfoMap;

class CDialogOptions : public wxDialog
{
public:
    CDialogOptions();
    ~CDialogOptions() override;
    bool Destroy() override;

    // Ids of the controls built in code.
    enum
    {
        ID_PAGE_GENERAL = 109,
        ID_PAGE_CALENDARS = 111,
        ID_PAGE_SKINS = 112,
        ID_PAGE_ADVANCED = 114,
        ID_HELP = 116,
        ID_RESET_SETTINGS = 1500,
        ID_SEARCH = 1501,
        ID_CALENDAR_GRID = 115,
        ID_ADVANCED_GRID = 116,
        ID_RESET_OFFLINE = 128,
        ID_AUTHENTICATE = 129,
        ID_DELETE_SKIN = 122,
        ID_OPEN_SKIN_FOLDER = 123,
        ID_SKINS_AVAILABLE = 1400,
        ID_SKINS_RIGHT = 1401,
        ID_SKINS_LEFT = 1402,
        ID_SKINS_ACTIVE = 1403,
        ID_SKINS_DETAILS = 1404,
        ID_SKINS_ADVANCED = 1405,
        ID_SKINS_SETTINGS = 1407,
        ID_SKINS_CATEGORIES = 1408,
        ID_OK = 5100,
        ID_CANCEL = 5101,
    };

    // ---- What the tests and the control window look at ---------------------------------
    wxPanel* GetPage(int pageId) const;
    CCalendarArray& GetCalendarArray() { return m_CalendarArray; }
    CCalendarListBox* GetCalendarList() const { return m_CalendarsList; }
    wxPropertyGrid* GetCalendarGrid() const { return m_CalendarsPropertyGrid; }
    wxPropertyGrid* GetAdvancedGrid() const { return m_AdvancedPropertyGrid; }
    CAdvancedSettingsGrid& GetAdvancedRows() { return m_AdvancedRows; }
    CSearchField* GetSearchField() const { return m_AdvancedSearchEdit; }
    wxStaticText* GetAdvancedDescription() const { return m_AdvancedDescription; }
    bool CalendarsChanged() const { return m_CalendarsChanged; }
    wxTreeCtrl* GetAvailableSkins() const { return m_SkinsAvailable; }
    wxTreeCtrl* GetActiveSkins() const { return m_SkinsActive; }
    CHtmlWindow* GetSkinDetails() const { return m_SkinsDetails; }
    bool IsAdvancedSkins() const { return m_Advanced; }
    // The opacity preview: -1 gives every shown window its own opacity back.
    void ApplyAlpha(int value);
    // The names of the list that are still calendars of the dialog, in the dialog's order.
    wxArrayString RemoveDeletedCalendars(const wxArrayString& names) const;

    void UpdateControls();
    void UpdateCalendarControls();

    // ---- Categories of the skins ---------------------------------------------------------
    // Opens the categories dialog for the skin, or raises the one that is open. The dialog
    // edits this dialog's copies of the skin's category values and removed categories (loaded
    // from the category manager on the skin's first use); OK writes every skin's copies.
    void OpenCategories(const wxString& skin);

    // ---- Skin window records (DialogOptionsSkins.cpp); the control window uses them too ---
    // windowId is the full id, with a copy's number.
    static void FillTreeData(CTreeData* data, const wxString& skin, const wxString& windowId);
    // Into the settings in memory; the caller saves the file.
    static void WriteSkinSettings(CTreeData* data, const wxString& skin, const wxString& windowId);
    // The tray icon's six mouse actions; empty for every other window.
    static CStringMap GetActions(const wxString& skin, const wxString& windowId);
    // New records of the window's visible variables (the skin's own: windowId empty), owned by
    // the caller; with their stored values unless useDefaults.
    static CVariableArray GetVariables(SkinInfo* info, const wxString& skin, const wxString& windowId,
                                       bool useDefaults);
    static bool HasItem(wxString skin, wxString windowId, bool eventList);
    static bool HasItemRecursive(const CItemArray& items, bool eventList);
    // 7 (a filtered window's icon) when any filter list is set, else 6.
    static int GetWindowIconId(CTreeData* data);
    // Opens the window settings dialog for the record (null: the global variables only) and
    // returns it, or raises the open dialog of that title and returns null. With
    // freeVariables the dialog owns the variable records (on that path they are deleted at
    // once when no dialog is made).
    static CDialogSkinSettings* ShowSkinSettings(wxWindow* parent, wxString title, CTreeData* data,
                                                 CVariableArray globalVariables, int flags, bool freeVariables);
    // The dialog's results copied into the record; its skin, window, copy number and tray
    // elements stay.
    static void CopySkinSettings(CDialogSkinSettings& dialog, CTreeData& data);
    // The location of a skin's picture when it lies inside the skin's folder or archive
    // (skinPath: the archive, "skin.xml" or the INI file); empty otherwise.
    static wxString SkinImageLocation(const wxString& location, const wxString& skinPath);
    // The description page of a skin, every text of the skin escaped.
    static wxString BuildSkinDetails(const wxString& name, const SkinInfo& info, const wxString& skinPath);

    // ---- Skins page (DialogOptionsSkinsPage.cpp) ---------------------------------------
    void OnSkinsAdvanced(wxCommandEvent& event);
    void OnSkinsRight(wxCommandEvent& event);
    void OnSkinsLeft(wxCommandEvent& event);
    void OnSkinsSettings(wxCommandEvent& event);
    void AddTreeItem(wxTreeItemId row);
    void UpdateSkinDetails();
    wxString GetSelectedSkinName() const;
    wxArrayString GetActiveSkinNames() const;
    // New records of the window's variables from the dialog's own description of the skin,
    // kept in m_AllVariables; empty for an unknown skin.
    CVariableArray GetVariables(const wxString& skin, const wxString& windowId, bool useDefaults);

private:
    // ---- Frame -------------------------------------------------------------------------
    void CreateSideBar(wxBoxSizer* pSizer);
    void ShowPage(int pageId);
    // Fields as high as their text, the window as large as the shown page needs.
    void FitToContent();
    void OnChangePanel(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnResetSettings(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void HandleClose();

    // ---- General page ------------------------------------------------------------------
    wxPanel* CreateGeneralPanel();
    void FillLanguages(const wxArrayString& names);
    static wxArrayString ScanForLanguages(const wxString& folder);
    void WriteGeneralSettings(CConfig& config);
    void OnGeneralAddYears(wxCommandEvent& event);
    void OnGeneralCategories(wxCommandEvent& event);
    void UpdateControlsScrollHandler(wxScrollEvent& event);

    // ---- Calendars page ----------------------------------------------------------------
    wxPanel* CreateCalendarsPanel();
    CalendarItem* GetSelectedCalendar() const;
    void SelectCalendar(int index);
    void FillCalendarGrid(CalendarItem& item);
    bool HasCalendar(const CalendarItem* item) const;
    void DeleteCalendarItem(size_t index);
    void UpdateCalendarControlsHandler(wxCommandEvent& event);
    void OnCalendarsAdd(wxCommandEvent& event);
    void OnCalendarsWizardClose(wxWindowModalDialogEvent& event);
    void OnCalendarsRemove(wxCommandEvent& event);
    void OnCalendarsDuplicate(wxCommandEvent& event);
    void OnCalendarsUp(wxCommandEvent& event);
    void OnCalendarsDown(wxCommandEvent& event);
    void MoveCalendar(int by);
    void OnCalendarsResetOffline(wxCommandEvent& event);
    void OnCalendarsAuthenticate(wxCommandEvent& event);
    void OnCalendarsAuthCode(wxCommandEvent& event);
    void OnCalendarsChangeProperty(wxPropertyGridEvent& event);

    // ---- Skins page --------------------------------------------------------------------
    wxPanel* CreateSkinsPanel();
    void UpdateSkinButtons();
    static bool IsWindowRow(wxTreeCtrl* tree, const wxTreeItemId& row);
    // The records of the active windows, groups in order.
    std::vector<CTreeData*> ActiveRecords() const;
    void OnSkinsSelectionChanged(wxTreeEvent& event);
    void OnSkinsCategories(wxCommandEvent& event);
    void OnSkinsAvailableContextMenu(wxTreeEvent& event);
    void OnSkinLinkClicked(wxHtmlLinkEvent& event);
    void OnUpdateSkinSettings(wxCommandEvent& event);
    void DeleteSelectedSkin();
    void OpenSelectedSkinFolder();
    void WriteSkinsPage(CConfig& config);

    // ---- Advanced page -----------------------------------------------------------------
    wxPanel* CreateAdvancedPanel();
    wxWindow* CreateSearch(wxWindow* pPage);
    void OnSearchText(wxCommandEvent& event);
    void OnAdvancedRightClick(wxPropertyGridEvent& event);
    void OnAdvancedSelected(wxPropertyGridEvent& event);

    CBitmapPanel* m_ButtonPanel = nullptr;
    wxPanel* m_GeneralPanel = nullptr;
    wxPanel* m_CalendarsPanel = nullptr;
    wxPanel* m_SkinsPanel = nullptr;
    wxPanel* m_AdvancedPanel = nullptr;
    std::vector<CHoverButton*> m_PageButtons;

    // General page (children of the page; null when its layout is missing)
    wxChoice* m_GeneralStartWeekday = nullptr;
    wxCheckBox* m_GeneralSmartWindows = nullptr;
    wxCheckBox* m_GeneralClickThrough = nullptr;
    wxCheckBox* m_GeneralLockWindows = nullptr;
    wxCheckBox* m_GeneralStartup = nullptr;
    wxChoice* m_GeneralLanguage = nullptr;
    wxChoice* m_GeneralPosition = nullptr;
    wxCheckBox* m_GeneralEventsInTray = nullptr;
    wxCheckBox* m_GeneralAddYears = nullptr;
    wxButton* m_GeneralCategories = nullptr;
    wxCheckBox* m_GeneralTaskbar = nullptr;
    wxCheckBox* m_GeneralRetina = nullptr;
    std::vector<int> m_LanguageIDs;   // the toolkit's language of each entry of 1007
    wxString m_AddYearsCategoryList;
    wxTextCtrl* m_ViewTransparencyNormalEdit = nullptr;
    wxSlider* m_ViewTransparencyNormalSlider = nullptr;
    wxTextCtrl* m_ViewTransparencyMouseOverEdit = nullptr;
    wxSlider* m_ViewTransparencyMouseOverSlider = nullptr;
    wxCheckBox* m_ViewTransparencyApplyToAll = nullptr;
    wxTextCtrl* m_FontSizeEdit = nullptr;
    wxSlider* m_FontSizeSlider = nullptr;

    // Calendars page
    CCalendarListBox* m_CalendarsList = nullptr;
    wxButton* m_CalendarsAdd = nullptr;
    wxButton* m_CalendarsRemove = nullptr;
    wxButton* m_CalendarsDuplicate = nullptr;
    wxButton* m_CalendarsUp = nullptr;
    wxButton* m_CalendarsDown = nullptr;
    wxImage m_CalendarsUpImage;
    wxImage m_CalendarsDownImage;
    wxImage m_CalendarsUpDisabledImage;
    wxImage m_CalendarsDownDisabledImage;
    wxPropertyGrid* m_CalendarsPropertyGrid = nullptr;
    wxButton* m_ResetOfflineButton = nullptr;
    wxButton* m_AuthenticateButton = nullptr;
    CCalendarArray m_CalendarArray;          // the working list; owns its entries
    CStringMap m_CategoryTranslations;       // translated category name -> stored name
    // The calendar an authorisation was started for: its code goes there only. Cleared when
    // that entry is removed, so a late code finds no calendar and is dropped.
    CalendarItem* m_AuthItem = nullptr;
    CWizardCalendar* m_Wizard = nullptr;     // the open new-calendar wizard, a child of the dialog
    bool m_CalendarsChanged = false;

    // Skins page
    wxTreeCtrl* m_SkinsAvailable = nullptr;
    wxTreeCtrl* m_SkinsActive = nullptr;   // several rows can be selected
    wxButton* m_SkinsLeft = nullptr;
    wxButton* m_SkinsRight = nullptr;
    wxImage m_SkinsLeftImage;
    wxImage m_SkinsRightImage;
    wxImage m_SkinsLeftDisabledImage;
    wxImage m_SkinsRightDisabledImage;
    CHtmlWindow* m_SkinsDetails = nullptr;
    wxButton* m_SkinsAdvanced = nullptr;
    wxButton* m_SkinsSettings = nullptr;
    bool m_Advanced = false;
    CSkinInfoMap m_SkinInfoMap;
    wxTreeItemId m_ItemIDAlarm;
    wxTreeItemId m_ItemIDToday;
    wxTreeItemId m_ItemIDTooltip;
    wxTreeItemId m_ItemIDTrayIcon;
    wxTreeItemId m_ItemIDWindows;
    // Every variable record the page handed out; the tree records and the window settings
    // dialogs point into them, so they live until the dialog is destroyed.
    std::vector<std::unique_ptr<Variable>> m_AllVariables;
    wxTreeItemId m_SelectedSkin;   // the skin row under the context menu

    // Advanced page
    wxPropertyGrid* m_AdvancedPropertyGrid = nullptr;
    CAdvancedSettingsGrid m_AdvancedRows;
    CSearchField* m_AdvancedSearchEdit = nullptr;
    wxStaticText* m_AdvancedDescription = nullptr;

    // Per skin, the category values and the removed categories the categories dialog edits.
    std::unordered_map<wxString, CStringMapMap> m_CategoryValues;
    std::unordered_map<wxString, CStringSet> m_RemovedCategories;

    bool m_Destroyed = false;

    wxDECLARE_EVENT_TABLE();
};

#pragma once
// CDialogSkinSettings: the modeless dialog that edits one skin window, or the skin's tray icon,
// together with the skin variables. The upper grid holds the variables: each variable a skin
// lets the user change becomes a row (a check box, a folder or file picker, a text, or a single
// or multiple choice over the skin's allowed values), and on OK each row turns back into the
// variable's stored text. Global variables (those of a whole skin) are named by their skin,
// "Glass::my colour name"; a window's own by their name alone. The lower grid holds the
// window's own settings, in the groups the opener's flags ask for: general (visible, grows
// upwards, stacking, click-through, double size), filters (calendars and categories shown or
// hidden), the task list's and the event list's options, or, for the tray icon, its element and
// its four mouse actions.
//
// The dialog never writes the settings: it edits copies and the Variable records it was given,
// and on OK sends the command event SKIN_SETTINGS_EVENT_ID with itself as the event's object,
// synchronously, before it closes, so the opener reads the results through the getters and
// writes them. Cancel and the close box publish nothing. Opener order: the setters, then
// Initialize, then Show. GUI thread only.
#include <wx/dialog.h>

#include "Application/Core/StringTypes.h"
#include "Application/Dialogs/SkinTreeData.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Skins/VariableArray.h"

class CPropertyGrid;
class wxActivateEvent;
class wxCloseEvent;
class wxStaticText;

class CDialogSkinSettings : public wxDialog
{
public:
    // The id of the command event OK sends.
    static constexpr int SKIN_SETTINGS_EVENT_ID = 2013;

    // Which groups of window rows are shown.
    enum eFlags
    {
        FLAG_SCALE = 0x1,           // "Double size"
        FLAG_VISIBILITY = 0x2,      // "Visible", "Grow upwards"
        FLAG_POSITION = 0x4,        // "Window position", "Click through"
        FLAG_GENERAL = 0x8,         // only the "General" heading
        FLAG_FILTERS = 0x10,
        FLAG_TASK_LIST = 0x20,
        FLAG_EVENT_LIST = 0x40,
        FLAG_TRAY_ICON = 0x8000,    // only the tray icon's rows; every other bit is ignored
    };

    // The title is followed by " .:. " and the program's title ("Settings" when empty).
    CDialogSkinSettings(wxWindow* pParent, const wxString& strTitle);
    ~CDialogSkinSettings() override;

    // ---- Loading: each copies its argument; the variable arrays share their records --------
    // With bFreeInDestructor the dialog deletes the array's records when it is destroyed.
    void SetGlobalVariables(const CVariableArray& variables, bool bFreeInDestructor);
    void SetVariables(const CVariableArray& variables, bool bFreeInDestructor);
    void SetWindowSettings(const WindowSettings& settings) { m_WindowSettings = settings; }
    void SetActions(const CStringMap& actions) { m_Actions = actions; }
    void SetTrayIconElement(const wxString& element) { m_TrayIconElement = element; }
    void SetTrayIconElementArray(const wxArrayString& elements) { m_TrayIconElementArray = elements; }
    void SetIncludedCalendars(const wxArrayString& names) { m_IncludedCalendars = names; }
    void SetExcludedCalendars(const wxArrayString& names) { m_ExcludedCalendars = names; }
    void SetIncludedCategories(const wxArrayString& names) { m_IncludedCategories = names; }
    void SetExcludedCategories(const wxArrayString& names) { m_ExcludedCategories = names; }
    void SetFlags(int flags) { m_Flags = flags; }
    // Builds the rows. An empty skin: only the global variables can be edited. count > 0 is
    // the copy number the window id gets as ".count".
    void Initialize(const wxString& skin, const wxString& windowId, int count);

    // ---- Results, read by the opener while it handles the OK event -------------------------
    WindowSettings* GetWindowSettings() { return &m_WindowSettings; }
    CVariableArray* GetVariables() { return &m_Variables; }
    CVariableArray* GetGlobalVariables() { return &m_GlobalVariables; }
    CStringMap* GetActions() { return &m_Actions; }
    wxArrayString GetIncludedCalendars() const { return m_IncludedCalendars; }
    wxArrayString GetExcludedCalendars() const { return m_ExcludedCalendars; }
    wxArrayString GetIncludedCategories() const { return m_IncludedCategories; }
    wxArrayString GetExcludedCategories() const { return m_ExcludedCategories; }
    wxString GetSkin() const { return m_Skin; }
    wxString GetWindowId() const { return m_WindowId; }
    wxString GetTrayIconElement() const { return m_TrayIconElement; }

    // ---- The variable rows -----------------------------------------------------------------
    // Appends one row per variable, in the array's order, under the section appended last.
    void CreateVariableProperties(CVariableArray& variables, bool bGlobal);
    // Stores every variable's row back into its value; bGlobal as when the rows were made.
    void ResolveVariableValues(CVariableArray& variables, bool bGlobal);

    CPropertyGrid* GetVariableGrid() const { return m_VariablePropertyGrid; }
    CPropertyGrid* GetWindowGrid() const { return m_WindowPropertyGrid; }
    wxStaticText* GetNoWindowText() const { return m_NoWindowStatic; }
    // The name of the variable's row.
    static wxString RowName(const Variable& variable, bool bGlobal);

    // What OK and Cancel do; public so that the opener's tests can press them.
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    void CreateTrayIconProperties();
    void CreateWindowProperties();
    void ReadTrayIconProperties();
    void ReadWindowProperties();
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void CloseDialog();

    CPropertyGrid* m_WindowPropertyGrid = nullptr;
    CPropertyGrid* m_VariablePropertyGrid = nullptr;
    wxStaticText* m_NoWindowStatic = nullptr;
    WindowSettings m_WindowSettings;
    CVariableArray m_Variables;         // shared with the opener unless m_FreeWindowVariables
    CVariableArray m_GlobalVariables;   // likewise with m_FreeGlobalVariables
    int m_Flags = 0;
    CStringMap m_Actions;               // tray icon: action key -> hotkey function name
    wxArrayString m_IncludedCalendars;
    wxArrayString m_ExcludedCalendars;
    wxArrayString m_IncludedCategories;   // English names
    wxArrayString m_ExcludedCategories;
    wxArrayString m_Calendars;            // choices of the calendar rows
    wxArrayString m_Categories;           // choices of the category rows (display names)
    CStringMap m_CategoryTranslations;    // display name -> English name
    wxString m_Skin;
    wxString m_WindowId;                  // with the copy's number
    bool m_FreeWindowVariables = false;
    bool m_FreeGlobalVariables = false;
    wxString m_TrayIconElement;
    wxArrayString m_TrayIconElementArray;
    bool m_Closing = false;
};

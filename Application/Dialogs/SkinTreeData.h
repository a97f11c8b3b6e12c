#pragma once
// What the user can change about one skin window: its settings (WindowSettings), its skin
// variables, the tray icon's mouse actions and element, and the calendars and categories it is
// limited to or hides (CTreeData, carried by a window row of the options dialog's skin trees).
#include <wx/arrstr.h>
#include <wx/treebase.h>

#include "Application/Core/StringTypes.h"
#include "Application/Skins/VariableArray.h"

// A window's own settings, each mirroring the setting of the same meaning.
struct WindowSettings
{
    int scale = 0;                  // WindowScale, percent
    bool visible = false;           // WindowVisible
    bool growUpwards = false;       // GrowUpwards
    int windowPosition = 0;         // 0: no override of WindowPosition; else its value + 1
    int clickThrough = 0;           // a CLICKTHROUGH_SETTING
    bool eventValid = false;        // the window holds an event list (never stored)
    bool hideDismissed = false;     // EventListHideDismissed
    bool hidePast = false;          // EventListHidePastEvents
    bool reverseEventSorting = false;   // EventListReverseSorting
    bool showEmptyDays = false;     // EventListShowEmptyDays
    bool todoValid = false;         // the window holds a task list (never stored)
    int primaryOrder = 0;           // TodoListSorting, an eTodoListSorting
    int secondaryOrder = 0;         // TodoListSorting2
    bool reversePrimarySorting = false;     // TodoListReversePrimarySorting
    bool reverseSecondarySorting = false;   // TodoListReverseSecondarySorting
    bool emptyAtTop = false;        // TodoListEmptyAtTop
    bool hideCompleted = false;     // TodoListHideCompleted
    bool hideCancelled = false;     // TodoListHideCanceled
    bool hideUpcoming = false;      // TodoListHideComing
};

// ClickThrough of one window: no override, on, off.
enum CLICKTHROUGH_SETTING
{
    CLICKTHROUGH_DEFAULT = 0,
    CLICKTHROUGH_ENABLED = 1,
    CLICKTHROUGH_DISABLED = 2,
};

class CTreeData : public wxTreeItemData
{
public:
    ~CTreeData() override = default;

    // The window id with its copy number: "Calendar.2".
    wxString FullWindowId() const;

    int count = 0;                  // copy number; 0 for a window active once
    wxString skin;
    wxString window;                // base window id
    wxString translatedWindow;
    WindowSettings settings;
    CVariableArray variables;       // not owned
    CStringMap actions;             // tray icon: action key to script function
    wxString trayIconElement;
    wxArrayString trayIconElementArray;
    wxArrayString includedCalendars;
    wxArrayString excludedCalendars;
    wxArrayString includedCategories;
    wxArrayString excludedCategories;
};

#pragma once
// CListContext: what the list items and the alarm window take from the running application
// beyond what every calendar item takes (CCalendarContext: the store, the menu context, the
// editors, the tooltips): the alarm store, the alarm window, the window positions, the program
// folder, full redraws and the menu strings of the control window. These items sit below the
// control window and the application object, so they reach them through this interface. This
// base answers as if no application ran: no alarm store, no alarm window, no folder.
// The application registers its own context; a test installs one that hands out its store and
// records what the items ask for.
//
// GUI thread only.

#include <atomic>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

class CAlarmManager;
class CWindowAlarm;
class CWindowContainer;
class CWindowManager;

class CListContext
{
public:
    CListContext();
    virtual ~CListContext();
    CListContext(const CListContext&) = delete;
    CListContext& operator=(const CListContext&) = delete;

    // The installed context, else the application's, else one that answers "no application".
    static CListContext& Get();
    // Tests: makes the context the one Get returns (not owned); null returns to the application's.
    static void Install(CListContext* context);
    // The application object registers its context at construction and clears it when it goes.
    static void SetApplication(CListContext* context);

    // The alarm store; null while there is none.
    virtual CAlarmManager* GetAlarmManager();
    // The alarm window of the current skin; null while there is none.
    virtual CWindowAlarm* GetAlarm();
    // The store of window positions; null while there is none.
    virtual CWindowManager* GetWindowManager();
    // The program's folder, ending with a separator; empty without an application.
    virtual wxString GetProgramFolder();
    // Redraws every window of the current skin.
    virtual void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange);

    // ---- Control window ---------------------------------------------------------------------
    // The skin and window an item's menu was opened in, for the list switches of the menu.
    virtual void SetMenuStrings(const wxString& strSkin, const wxString& strWindow);

private:
    static std::atomic<CListContext*> c_Installed;
    static std::atomic<CListContext*> c_Application;
};

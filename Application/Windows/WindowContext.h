#pragma once
// CWindowContext: what the desktop windows take from the running application: the settings
// object, the control window (which pops their menus up and hears about display changes), the
// other windows of the current skin, running actions and installing dropped files. The windows
// sit below the control window and the application object, so they reach them through this
// interface instead of including them. This base answers as if no application ran: no
// settings (callers use the defaults), no control window, no other windows. The application
// registers its own context; a test installs one that hands out its settings and records
// what the windows ask for.
//
// Threads: GUI thread only.

#include <atomic>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

struct Action;
struct lua_State;
class CSkin;
class CTrayIcon;
class CConfig;
class CTooltipControl;
class CWindowBase;
class CWindowContainer;
class CWindowManager;
class wxMenu;
class wxMouseEvent;
class wxPoint;
class wxWindow;

class CWindowContext
{
public:
    CWindowContext();
    virtual ~CWindowContext();
    CWindowContext(const CWindowContext&) = delete;
    CWindowContext& operator=(const CWindowContext&) = delete;

    // The installed context, else the application's, else one that answers "no application".
    static CWindowContext& Get();
    // Tests: makes the context the one Get returns (not owned); null returns to the application's.
    static void Install(CWindowContext* context);
    // The application object registers its context at construction and clears it when it goes.
    static void SetApplication(CWindowContext* context);

    // The settings object; null while the application has none.
    virtual CConfig* GetConfig();
    // The settings object, or one that holds every default when there is none (never written).
    const CConfig& GetSettings();
    // The hidden control window; null while there is none.
    virtual wxWindow* GetControlWindow();
    // The ordinary windows of the current skin (without the Today, tooltip and alarm windows)
    // and the Today window; empty and null while no skin is loaded.
    virtual std::vector<CWindowBase*> GetAllWindows();
    virtual CWindowBase* GetTodayWindow();
    // The current skin's tooltip window; null while there is none.
    virtual CTooltipControl* GetTooltip();
    // Runs an action at once; the caller keeps it. Null does nothing.
    virtual void ExecuteAction(const Action* pAction);
    // Queues the action (taken over) to the control window, which runs and deletes it once the
    // current input is handled; without a control window it is dropped (logged).
    virtual void QueueAction(Action* pAction);
    // The month all windows show: its first day at midnight (invalid while none is set).
    virtual wxDateTime GetDisplayMonth();
    // Makes the month (its first day at midnight) the one all windows show.
    virtual void SetDisplayMonth(const wxDateTime& month);
    // Installs a dropped package or imports a dropped calendar file, telling the user the
    // outcome; false when it could not.
    virtual bool InstallDroppedFile(const wxString& path);
    // The application's Lua state, on which the skins' script callbacks run; null while none.
    virtual lua_State* GetLuaState();
    // The common message box: a centred box captioned with the title and the toolkit's style
    // bits; the id of the button chosen. Without an application the text is logged and wxOK
    // comes back.
    virtual int ShowMessage(const wxString& strMessage, const wxString& strCaption, long style);
    // The application's tray icon; null while there is none.
    virtual CTrayIcon* GetTrayIcon();
    // Sets the tray icon up from the skin with its default tray element, for a skin set that
    // chose no tray icon of its own.
    virtual void SetDefaultTrayIcon(CSkin& skin);

    // The window position store; null while there is none.
    virtual CWindowManager* GetWindowManager();
    // The title text that follows a window's id in its native title.
    virtual wxString GetApplicationTitle();
    // The title of a window or dialog of the program: its own name, " .:. " and the
    // application's title.
    static wxString TitleOf(const wxString& name);
    // True while the application places and redraws all windows.
    virtual bool IsRedrawing();
    // Redraws the current skin's windows (with bOnlyMonthChange those that show the displayed
    // month); lays one window out, places and redraws it.
    virtual void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange);
    virtual void RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground, const wxPoint& defaultPlace);
    // The skin's alarm window; null when it has none.
    virtual CWindowBase* GetAlarmWindow();
    // The skin's tooltip window: whether there is one, the pointer motion it follows, and
    // dropping the tooltip it is about to show.
    virtual bool HasTooltipWindow();
    virtual void TooltipMouseMove(CWindowContainer* pWindow, wxMouseEvent& event);
    virtual void StopTooltipTimer();
    // Hands a menu command (a key shortcut of a window) to the control window's handler.
    virtual void SendCommand(int id);
    // The context menu of the window at the client point (null: nothing to show), and giving it
    // back once it has closed.
    virtual wxMenu* CreateMenu(CWindowContainer* pWindow, const wxPoint& pos);
    virtual void DeleteMenu(wxMenu* pMenu);

private:
    static std::atomic<CWindowContext*> c_Installed;
    static std::atomic<CWindowContext*> c_Application;
};

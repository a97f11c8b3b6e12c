#pragma once
// CAppContext: what the control window and the functions for calendar sources take from the
// running application: its managers, folders, start-up time, redraws and the message boxes
// they show. This base answers as if no application ran (no managers, no folders); the
// application registers its own context, which forwards to CToskavelin. A test installs
// a context of its own that hands out its store and settings and answers the boxes, so the
// control window and the functions run without a whole start-up and never wait for a person.
//
// Threads: the manager accessors, GetPath and the start-up time may be called from any thread
// (they only read pointers and numbers fixed at start-up); everything else is GUI thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "Plugins/Common/API.h"   // PATH_TYPE

class CCalendarManager;
class CCategoryManager;
class CConfig;
class CControlWindow;
class CDownloadResult;
class CPasswordManager;
class CPluginManager;
class CSkinManager;
class CTaskManager;
class CTrayIcon;
class CWindowContainer;
class wxDateTime;
class wxEvtHandler;
class wxWindow;
struct Action;
struct SkinData;
struct lua_State;

class CAppContext
{
public:
    CAppContext();
    virtual ~CAppContext();
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;

    // The installed context, else the application's, else one that answers "no application".
    static CAppContext& Get();
    // Tests: makes the context the one Get returns (not owned); null returns to the
    // application's. Only while no other thread calls Get.
    static void Install(CAppContext* context);
    // The application object registers its context at construction and clears it (null) when
    // it goes (not owned).
    static void SetApplication(CAppContext* context);
    // The program is quitting (a quit signal): from now on no box is shown; each answers as if
    // cancelled, so nothing waits for a person while the program ends. One-way; any thread.
    static void SetQuitting();
    static bool IsQuitting();
    // True (and logged at debug level) when the box with this title must not open: the program
    // is quitting.
    static bool SkipBox(const wxString& title);

    // ---- Managers: null while the application has none (before start-up, in shutdown) ----
    virtual bool HasApplication();
    virtual CCalendarManager* GetCalendarManager();
    virtual CCategoryManager* GetCategoryManager();
    virtual CConfig* GetConfig();
    virtual CControlWindow* GetControlWindow();
    virtual CTrayIcon* GetTrayIcon();
    // The table of calendar source types.
    virtual CPluginManager* GetPluginManager();
    // The stored-password encoding, made on first use with the settings folder; null when
    // there is no settings folder to keep its seed in.
    virtual CPasswordManager* GetPasswordManager();

    // ---- Values ---------------------------------------------------------------------------
    virtual wxString GetPath(PATH_TYPE type);
    virtual int64_t GetStartupTime();
    virtual void SetStartupTime(int64_t seconds);
    // Safe from any thread: the settings object itself is not.
    virtual int GetStartupDelaySecs();
    // The displayed month (day 1, midnight); invalid without an application.
    virtual wxDateTime GetDisplayMonth();

    // ---- Scripting (GUI thread) ----------------------------------------------------------------
    // The application's one Lua state; null while there is none.
    virtual lua_State* GetLuaState();
    // Runs the action's function in the Lua state (CToskavelin::ExecuteAction); the caller
    // keeps the action.
    virtual void ExecuteAction(const Action* pAction);
    // The loaded skins and the windows a window name names (CToskavelin::FindWindows).
    virtual SkinData* GetCurrentSkin();
    virtual std::vector<CWindowContainer*> FindWindows(const wxString& strName);
    // Starts a download thread that posts event `command` to the receiver when it is done
    // (CDownloadThread); null, with the error logged, when it cannot start.
    virtual CDownloadResult* StartDownload(wxEvtHandler* pReceiver, const wxString& strUrl, int ref,
                                           const wxString& strID, const wxString& strSkin, const wxString& strData,
                                           int command);

    // ---- Application actions (GUI thread) ----------------------------------------------------
    virtual void SetDisplayMonth(const wxDateTime& date);
    virtual void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange);
    // Places, redraws and shows or hides one window of the current skin.
    virtual void RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground);
    virtual bool RefreshSettings(bool bReloadEvents);
    virtual void OrganizeBackups(const wxString& folder, int count);
    // Installs a package or imports a calendar file (CDropTarget::Install); event 2003.
    virtual bool InstallFile(const wxString& strPath, bool bQuiet);
    // Starts the OAuth redirect receiver for the window, which takes a code only with the
    // state (CAuthenticate::LaunchHTTPServer); false when no receiver runs.
    virtual bool LaunchAuthReceiver(wxWindow* pWindow, const wxString& strState);

    // ---- Boxes and the browser (GUI thread) ------------------------------------------------
    // The error box with OK.
    virtual void ShowError(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    // A modal box from a title, a line feed and the message; the id of the button chosen
    // (5100 OK, 5101 Cancel, 5103 Yes, 5104 No).
    virtual int ShowModalMessage(const wxString& strMessage, long style);
    // The non-modal box of the messages that sources send while they run ("title\nmessage").
    virtual void ShowAsyncMessage(const wxString& strMessage, long style);
    // The toolkit's native message box of a script: caption "Toskavelin", the text as message,
    // the toolkit's style bits, the control window as parent; the id of the button chosen
    // (5100 OK, 5101 Cancel, 5103 Yes, 5104 No).
    virtual int ShowScriptMessage(const wxString& strMessage, long style);
    // The information and warning boxes with OK.
    virtual void ShowInformation(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    virtual void ShowWarning(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    // The question with Yes and No (and, with addToAll, "Yes to All" and "No to All"); the id of
    // the button pressed (5103, 5104, 5113, 5114).
    virtual int AskQuestion(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll);
    // The toolkit's single-choice dialog; the index chosen, -1 when it was cancelled.
    virtual int ChooseOne(wxWindow* pParent, const wxString& strMessage, const wxString& strCaption,
                          const wxArrayString& choices);
    // Hands the address to the desktop's default browser.
    virtual void LaunchBrowser(const wxString& strUrl);
    // Starts the command line without waiting for it.
    virtual void RunCommand(const wxString& strCommand);
    // Shows the section of the program's help book (e.g. "user/main.html"); false, logged,
    // when there is no help book.
    virtual bool ShowHelp(const wxString& strSection);

    // ---- What the scripts of items, files and backups ask (GUI thread) ------------------------
    // The store of the tasks' collapsed states and the list of installed skins; null while
    // there is none.
    virtual CTaskManager* GetTaskManager();
    virtual CSkinManager* GetSkinManager();
    // Rebuilds the settings object from the settings file (after a restore).
    virtual void ReloadConfig();
    // The toolkit's file dialog (wxFD_* style bits) in the folder with the proposed name; the
    // path chosen, empty when it was cancelled.
    virtual wxString ChooseFile(const wxString& strMessage, const wxString& strFolder, const wxString& strFile,
                                const wxString& strWildcard, long style);

private:
    static std::atomic<CAppContext*> c_Installed;
    static std::atomic<CAppContext*> c_Application;
    static std::atomic<bool> c_Quitting;

    std::mutex m_PasswordGuard;   // guards making m_PasswordManager
    std::unique_ptr<CPasswordManager> m_PasswordManager;
};

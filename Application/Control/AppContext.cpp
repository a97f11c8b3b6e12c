/*
 * Picks the context that the rest of the program talks to and supplies the answers used when no
 * application is registered. Get chooses by two static pointers; the accessors and actions are
 * virtual, so a registered context overrides what it can provide and inherits the rest. Here
 * managers come back null, values empty or zero, and application actions do little more than log,
 * so callers must test what they receive. The password manager and the dialogs, by contrast,
 * really work in this base. Dialogs that first ask SkipBox return their cancelled answer once the
 * shared quitting flag is set.
 */
#include "Application/Control/AppContext.h"

#include <memory>

#include <wx/datetime.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/Action.h"
#include "Application/Model/PasswordManager.h"
#include "Application/Settings/Config.h"

std::atomic<CAppContext*> CAppContext::c_Installed{nullptr};
std::atomic<CAppContext*> CAppContext::c_Application{nullptr};
std::atomic<bool> CAppContext::c_Quitting{false};

// Both are defaulted here, not in the header: destroying the unique_ptr needs the complete
// CPasswordManager, which the header only declares.
CAppContext::CAppContext() = default;
CAppContext::~CAppContext() = default;

CAppContext& CAppContext::Get()
{
    // Built once, on the first call, even if several threads arrive together; it gives callers a
    // valid object before registration and after shutdown.
    static CAppContext none;
    // Each pointer is loaded once into a local, so the value tested is the value returned even if
    // another thread stores a new one in between.
    if (CAppContext* installed = c_Installed.load())
        return *installed;
    CAppContext* application = c_Application.load();
    return application ? *application : none;
}

void CAppContext::Install(CAppContext* context)
{
    c_Installed.store(context);
}

// After null is stored, later Get calls reach the fallback object and its null managers; a
// reference taken earlier still points to the old context.
void CAppContext::SetApplication(CAppContext* context)
{
    c_Application.store(context);
}

void CAppContext::SetQuitting()
{
    c_Quitting.store(true);
}

bool CAppContext::IsQuitting()
{
    return c_Quitting.load();
}

bool CAppContext::SkipBox(const wxString& title)
{
    // Only boxes about to open are held back; one already on screen is not closed by the flag.
    if (!IsQuitting())
        return false;
    CLog::DebugArgs("The program is quitting: the box \"%s\" is not shown", title);
    return true;
}

bool CAppContext::HasApplication()
{
    return false;
}

CCalendarManager* CAppContext::GetCalendarManager()
{
    return nullptr;
}

CCategoryManager* CAppContext::GetCategoryManager()
{
    return nullptr;
}

CConfig* CAppContext::GetConfig()
{
    return nullptr;
}

CControlWindow* CAppContext::GetControlWindow()
{
    return nullptr;
}

CTrayIcon* CAppContext::GetTrayIcon()
{
    return nullptr;
}

CPluginManager* CAppContext::GetPluginManager()
{
    return nullptr;
}

CPasswordManager* CAppContext::GetPasswordManager()
{
    // Held until the manager is initialized, so two threads asking at once share one manager and
    // the second never sees it half made. GetPath and GetConfig run under this lock and the mutex
    // is not recursive: an override of either must not call GetPasswordManager.
    std::lock_guard<std::mutex> lock(m_PasswordGuard);
    if (!m_PasswordManager)
    {
        const wxString folder = GetPath(PATH_CONFIG);
        // Nothing is kept on this path, so a later call tries again once there is a folder.
        if (folder.empty())
            return nullptr;
        // The settings are read once, here; a settings refresh that changes the choice reaches
        // the encoding through SetUseCustomPasswordEncoding.
        CConfig* config = GetConfig();
        // Without a settings object the custom encoding is chosen.
        const bool custom = config ? config->UseCustomPasswordEncoding.GetValue() : true;
        m_PasswordManager = std::make_unique<CPasswordManager>(folder, custom);
        m_PasswordManager->Initialize();
    }
    // The context keeps ownership; the pointer is valid only as long as the context lives.
    return m_PasswordManager.get();
}

wxString CAppContext::GetPath(PATH_TYPE)
{
    return wxString();
}

int64_t CAppContext::GetStartupTime()
{
    // Zero start-up time and zero delay would make the delay look over, so
    // Toskavelin_HasStartupDelayPassed asks HasApplication first.
    return 0;
}

void CAppContext::SetStartupTime(int64_t)
{
}

int CAppContext::GetStartupDelaySecs()
{
    return 0;
}

wxDateTime CAppContext::GetDisplayMonth()
{
    return wxDateTime();
}

lua_State* CAppContext::GetLuaState()
{
    return nullptr;
}

// The state comes from the virtual GetLuaState, so a context overriding only that already runs
// actions here; the result of the run is dropped.
void CAppContext::ExecuteAction(const Action* pAction)
{
    (void)RunActionInLua(GetLuaState(), pAction);
}

SkinData* CAppContext::GetCurrentSkin()
{
    return nullptr;
}

std::vector<CWindowContainer*> CAppContext::FindWindows(const wxString&)
{
    return {};
}

CDownloadResult* CAppContext::StartDownload(wxEvtHandler*, const wxString& strUrl, int, const wxString&,
                                            const wxString&, const wxString&, int)
{
    // Nothing is posted to the receiver in this case, so a caller must not wait for the event
    // after a null.
    CLog::DebugArgs("CDownloadThread: no application runs to download %s", strUrl);
    return nullptr;
}

void CAppContext::SetDisplayMonth(const wxDateTime&)
{
}

void CAppContext::RedrawOne(CWindowContainer*, bool bUpdateBackground)
{
    CLog::DebugArgs("CToskavelin::RedrawOne(%s): no application runs", bUpdateBackground ? "true" : "false");
}

void CAppContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CLog::DebugArgs("CToskavelin::RedrawAll(%s, %s): the skin windows are not built yet",
                    bUpdateBackground ? "true" : "false", bOnlyMonthChange ? "true" : "false");
}

bool CAppContext::RefreshSettings(bool)
{
    return false;
}

void CAppContext::OrganizeBackups(const wxString& folder, int count)
{
    CLog::DebugArgs("CBackupHelper::OrganizeBackups(%s, %i): no application runs to keep backups", folder, count);
}

bool CAppContext::InstallFile(const wxString& strPath, bool bQuiet)
{
    CLog::DebugArgs("CDropTarget::Install(%s, quiet %s): no application runs to install it", strPath,
                    bQuiet ? "true" : "false");
    return false;
}

bool CAppContext::LaunchAuthReceiver(wxWindow*, const wxString&)
{
    CLog::Debug("CAuthenticate::LaunchHTTPServer: no application runs the redirect receiver");
    // On false, Toskavelin_Authenticate shows its error with the server port and opens no browser.
    return false;
}

void CAppContext::ShowInformation(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    if (SkipBox(strTitle))
        return;
    CDialogMessage::Information(pParent, strTitle, strMessage);
}

void CAppContext::ShowWarning(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    if (SkipBox(strTitle))
        return;
    CDialogMessage::Warning(pParent, strTitle, strMessage);
}

int CAppContext::AskQuestion(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll)
{
    if (SkipBox(strTitle))
        return MESSAGE_BUTTON_NO;   // what closing the box answers
    return CDialogMessage::Question(pParent, strTitle, strMessage, addToAll);
}

int CAppContext::ChooseOne(wxWindow* pParent, const wxString& strMessage, const wxString& strCaption,
                           const wxArrayString& choices)
{
    if (SkipBox(strCaption))
        return -1;
    wxSingleChoiceDialog dialog(pParent, strMessage, strCaption, choices);
    // The first entry is preselected, so OK without a further choice returns 0; test for -1 before
    // using the result as an index.
    dialog.SetSelection(0);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

void CAppContext::ShowError(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    if (SkipBox(strTitle))
        return;
    CDialogMessage::Error(pParent, strTitle, strMessage);
}

int CAppContext::ShowModalMessage(const wxString& strMessage, long style)
{
    // The title is the text before the first line feed: "Disk full\nFree some space" is logged as
    // "Disk full". Without a line feed the whole text counts as title.
    if (SkipBox(strMessage.BeforeFirst('\n')))
        return 5101;   // cancelled
    // ShowModal does not destroy a dialog, so the unique_ptr deletes it once the button is known.
    std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(nullptr, style, strMessage));
    return box->ShowModal();
}

void CAppContext::ShowAsyncMessage(const wxString& strMessage, long style)
{
    CDialogMessage::ShowAsync(strMessage, style);
}

int CAppContext::ShowScriptMessage(const wxString& strMessage, long style)
{
    wxMessageDialog dialog(GetControlWindow(), strMessage, "Toskavelin", style);
    return dialog.ShowModal();
}

void CAppContext::LaunchBrowser(const wxString& strUrl)
{
    // Failure shows only in the log; the caller gets no result to act on.
    if (!wxLaunchDefaultBrowser(strUrl))
        CLog::WarningArgs("Unable to open %s in the browser.", strUrl);
}

CTaskManager* CAppContext::GetTaskManager()
{
    return nullptr;
}

CSkinManager* CAppContext::GetSkinManager()
{
    return nullptr;
}

void CAppContext::ReloadConfig()
{
    CLog::Debug("CToskavelin::ReloadConfig: no application runs to reload its settings");
}

wxString CAppContext::ChooseFile(const wxString& strMessage, const wxString& strFolder, const wxString& strFile,
                                 const wxString& strWildcard, long style)
{
    // The dialog's message serves as its title in the log, and the empty path equals a cancelled
    // choice, so callers need a single test.
    if (SkipBox(strMessage))
        return wxString();
    wxFileDialog dialog(nullptr, strMessage, strFolder, strFile, strWildcard, style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void CAppContext::RunCommand(const wxString& strCommand)
{
    // An asynchronous wxExecute returns the process id, or 0 when it could not start; a positive
    // value says nothing about how the command ends.
    if (wxExecute(strCommand, wxEXEC_ASYNC) <= 0)
        CLog::WarningArgs("Unable to start %s", strCommand);
}

bool CAppContext::ShowHelp(const wxString& strSection)
{
    CLog::WarningArgs("There is no help book to show %s in.", strSection);
    return false;
}

/*
 * Passes requests for the program's managers, windows, paths and settings on to the running
 * wxWidgets application object. Callers start at Get, which prefers a context set with Install
 * over a built-in one. The forwarding methods look the application up afresh through App on every
 * call and answer null, zero, false or an empty string, or do nothing, when there is none. The
 * password manager works differently: it is built here on first demand, under a lock, and kept.
 * The message methods show plain wxWidgets boxes or write to the log.
 */
#include "AppContext.h"

#include <wx/msgdlg.h>

#include "BackupHelper.h"
#include "Config.h"
#include "Log.h"
#include "PasswordManager.h"
#include "Toskavelin.h"

// Not owned: Install only swaps the pointer, so an installed context has to stay alive until
// another one or null replaces it.
std::atomic<CAppContext*> CAppContext::c_Installed{nullptr};

namespace
{
// The application object, or null when the process runs another one (tests) or none.
CToskavelin* App()
{
    return wxTheApp ? dynamic_cast<CToskavelin*>(wxTheApp) : nullptr;
}

// Splits "title\nmessage" at its first line feed; without one all of it is the title.
void SplitMessage(const wxString& text, wxString& title, wxString& message)
{
    // BeforeFirst returns the whole text when there is no line feed and empties the rest.
    // "Export\nDisk full\nTry again" gives the title "Export" and the message "Disk full\nTry
    // again".
    title = text.BeforeFirst('\n', &message);
}
}   // namespace

CAppContext::CAppContext() = default;
CAppContext::~CAppContext() = default;

CAppContext& CAppContext::Get()
{
    static CAppContext application;
    // Read on each call, so a change through Install shows at the next Get; a reference taken
    // earlier still names the former context.
    CAppContext* installed = c_Installed.load();
    return installed ? *installed : application;
}

void CAppContext::Install(CAppContext* context)
{
    c_Installed.store(context);
}

bool CAppContext::HasApplication()
{
    return App() != nullptr;
}

CCalendarManager* CAppContext::GetCalendarManager()
{
    CToskavelin* app = App();
    return app ? app->GetCalendarManager() : nullptr;
}

CCategoryManager* CAppContext::GetCategoryManager()
{
    CToskavelin* app = App();
    return app ? app->GetCategoryManager() : nullptr;
}

CConfig* CAppContext::GetConfig()
{
    CToskavelin* app = App();
    return app ? app->GetConfig() : nullptr;
}

CControlWindow* CAppContext::GetControlWindow()
{
    CToskavelin* app = App();
    return app ? app->GetControlWindow() : nullptr;
}

CTrayIcon* CAppContext::GetTrayIcon()
{
    CToskavelin* app = App();
    return app ? app->GetTrayIcon() : nullptr;
}

CPasswordManager* CAppContext::GetPasswordManager()
{
    // Held through creation and Initialize, so that two threads cannot each build a manager. The
    // mutex is not recursive: nothing called below may come back to this method on the same
    // thread.
    std::lock_guard<std::mutex> lock(m_PasswordGuard);
    if (!m_PasswordManager)
    {
        const wxString folder = GetPath(PATH_CONFIG);
        // An empty folder is also what GetPath gives without an application. Nothing is stored
        // then, so a later call tries again.
        if (folder.empty())
            return nullptr;
        // The settings are read once, here; a settings refresh that changes the choice reaches
        // the encoding through SetUseCustomPasswordEncoding.
        CConfig* config = GetConfig();
        // Without a configuration the custom encoding is chosen.
        const bool custom = config ? config->UseCustomPasswordEncoding.GetValue() : true;
        m_PasswordManager = std::make_unique<CPasswordManager>(folder, custom);
        m_PasswordManager->Initialize();
    }
    // The context keeps ownership; callers must not delete the pointer.
    return m_PasswordManager.get();
}

wxString CAppContext::GetPath(PATH_TYPE type)
{
    CToskavelin* app = App();
    return app ? app->GetPath(type) : wxString();
}

int64_t CAppContext::GetStartupTime()
{
    CToskavelin* app = App();
    return app ? app->GetStartupTime() : 0;
}

void CAppContext::SetStartupTime(int64_t seconds)
{
    if (CToskavelin* app = App())
        app->SetStartupTime(seconds);
}

void CAppContext::SetDisplayMonth(const wxDateTime& date)
{
    if (CToskavelin* app = App())
        app->SetDisplayMonth(date);
}

void CAppContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CLog::DebugArgs("CToskavelin::RedrawAll(%s, %s): the skin windows are not built yet",
                    bUpdateBackground ? "true" : "false", bOnlyMonthChange ? "true" : "false");
}

bool CAppContext::RefreshSettings(bool bReloadEvents)
{
    CToskavelin* app = App();
    return app ? app->RefreshSettings(bReloadEvents) : false;
}

void CAppContext::OrganizeBackups(const wxString& folder, int count)
{
    CBackupHelper::OrganizeBackups(folder, count);
}

void CAppContext::ShowError(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage)
{
    CLog::DebugArgs("CDialogMessage::Error: the common message box is not built yet; shown as a plain box: %s",
                    strTitle);
    wxMessageBox(strMessage, strTitle, wxOK | wxICON_ERROR, pParent);
}

int CAppContext::ShowModalMessage(const wxString& strMessage, long style)
{
    CLog::Debug("CDialogMessage::Create: the common message box is not built yet; shown as a plain box");
    wxString title, message;
    SplitMessage(strMessage, title, message);
    wxMessageDialog dialog(nullptr, message, title, style);
    // Callers get fixed numbers: 5101 for cancel, 5103 for yes, 5104 for no, and 5100 for whatever
    // else ends the dialog, OK included.
    switch (dialog.ShowModal())
    {
    case wxID_CANCEL:
        return 5101;
    case wxID_YES:
        return 5103;
    case wxID_NO:
        return 5104;
    default:
        return 5100;
    }
}

void CAppContext::ShowAsyncMessage(const wxString& strMessage, long style)
{
    // Until the common message box exists the message goes to the log, where the user finds it.
    CLog::DebugArgs("CDialogMessage::Create: the common message box is not built yet (style 0x%lx)", style);
    // The text goes in as an argument and not as the format, so a percent sign in it is not taken
    // for a placeholder.
    CLog::WarningArgs("%s", strMessage);
}

// CControlWindow: the update check. The version text is fetched by a download thread; its
// result (event 2008) is judged by CUpdateCheck on the GUI thread. Only an https reply with a
// status of 200 to 299 that reads as a version counts; the thread downloads nothing else and
// nothing it fetches is run.
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/DownloadResult.h"
#include "Application/Core/Log.h"
#include "Application/Core/UpdateCheck.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/DownloadThread.h"

void CControlWindow::CheckForUpdates()
{
    m_VersionCheckThread = StartUpdateCheckThread(this, false);
}

CDownloadResult* CControlWindow::StartUpdateCheckThread(wxEvtHandler* pEventHandler, bool bForceCheck)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return nullptr;
    const int mode = config->CheckForUpdates.GetValue();
    bool beta = false;
    if (mode == UPDATE_CHECK_NORMAL || bForceCheck)
        beta = false;
    else if (mode == UPDATE_CHECK_BETA)
        beta = true;
    else
        return nullptr;
    const wxString url = CUpdateCheck::VersionUrl(config->UpdateServer.GetValue(), beta);
    if (!url.Lower().StartsWith("https://"))
    {
        CLog::ErrorArgs("Could not check for updates: the update server %s is no https address.", url);
        return nullptr;
    }
    return CDownloadThread::Start(pEventHandler, url, 0, wxString(), wxString(), wxString(),
                                  CUSTOM_EVENT_VERSION_DOWNLOADED, true);
}

void CControlWindow::OnVersionDownloaded(wxCommandEvent& event)
{
    TraceEvent(event);
    CDownloadResult* result = static_cast<CDownloadResult*>(event.GetClientData());
    if (!m_VersionCheckThread || result != m_VersionCheckThread)
        return;   // no check of this window's own
    m_LastUpdateResult = CompareToskavelinVersion(event.GetInt(), result->GetResult(), this, false);
    result->End();
    m_VersionCheckThread = nullptr;
}

eUpdateCheckResult CControlWindow::CompareToskavelinVersion(int status, const wxMemoryBuffer& reply, wxWindow* pParent,
                                                            bool bShowNoNewVersion)
{
    wxString version, reason;
    const eUpdateCheckResult result = CUpdateCheck::Evaluate(status, reply.GetData(), reply.GetDataLen(), version, reason);
    CAppContext& app = CAppContext::Get();
    switch (result)
    {
    case UPDATE_RESULT_NEWER:
        CLog::DebugArgs("Version %s available.", version);
        if (app.AskQuestion(pParent, _("New version found!"), CUpdateCheck::ResultText(result, version), false) ==
            MESSAGE_BUTTON_YES)
            app.LaunchBrowser(CUpdateCheck::WebSite(app.GetConfig() ? app.GetConfig()->UpdateServer.GetValue()
                                                                     : wxString()));
        break;
    case UPDATE_RESULT_CURRENT:
        if (bShowNoNewVersion)
            app.ShowInformation(pParent, _("No updates available."), CUpdateCheck::ResultText(result, version));
        else
            CLog::Debug("No new version available.");
        break;
    case UPDATE_RESULT_FAILED:
        CLog::WarningArgs("Could not check for updates: %s.", reason);
        if (bShowNoNewVersion)
            app.ShowInformation(pParent, _("Update check"), CUpdateCheck::ResultText(result, version));
        break;
    }
    return result;
}

#include "Plugins/RTMPlugin/RTMThread.h"

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/RTMPlugin/RTMHandler.h"

CRTMThread::CRTMThread(CRTMHandler* handler, RTMSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
    if (!m_Settings)
        m_Settings = std::make_unique<RTMSettings>();
    m_RemoveCompletedTasks = true;
    if (!m_Settings->proxyParams.strProxyPassword.IsEmpty())
        Toskavelin_Decode(m_Settings->proxyParams.strProxyPassword, "Proxy");
    InitOfflineFile(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), FileName("Offline"), m_Settings->keepOfflineCopy);
}

wxString CRTMThread::FileName(const wxString& kind) const
{
    const wxString plugin = m_Handler ? m_Handler->GetPlugin() : wxString("Remember The Milk");
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    return plugin + "-" + name + "-" + kind;
}

CRTMThread::~CRTMThread() = default;

wxThread::ExitCode CRTMThread::Entry()
{
    return HandleOperations(m_Handler, m_Settings->pollFrequency, m_Settings->proxyParams.bRetryIfFailed);
}

uint32_t CRTMThread::Initialize(COffline*, bool)
{
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    // Neither the key nor the token comes while the thread runs: the user hears of each once, and
    // what was queued waits (in the offline copy, or the file of unsent changes at the quit) for a
    // start that has both.
    if (!CRTMAPI::HasDeploymentKeys())
    {
        // The handler's check of the authorisation, which comes before the thread is started,
        // has told the user; the log says it once more for this thread.
        if (m_Handler && !m_ToldNotConfigured)
            m_Handler->Log(1, CRTMAPI::c_NotConfigured);
        m_ToldNotConfigured = true;
    }
    else if (m_Settings->authToken.IsEmpty())
    {
        if (!m_ToldNoToken)
            Toskavelin_Message("[" + CClock::Now().FormatTime() + "] " +
                                   wxString::Format(wxGetTranslation("Remember The Milk Error (%s)!"), name) + "\n" +
                                   wxGetTranslation("Authentication token is missing. You need to give Toskavelin "
                                                    "access to your Remember The Milk account."),
                               wxOK | wxICON_EXCLAMATION, true);
        m_ToldNoToken = true;
    }
    else
        return SOURCE_RESULT_OK;
    // The editors of the queued changes hear that they cannot go through now, each once.
    if (m_Handler)
        for (const wxString& uid : m_Handler->QueuedChangeUids())
            if (m_ToldNotWritten.insert(uid).second)
                Toskavelin_EventWritten(false, name, uid);
    return SOURCE_RESULT_AUTH_REFUSED;
}

uint32_t CRTMThread::Finalize()
{
    return SOURCE_RESULT_OK;
}

uint32_t CRTMThread::CreateAPI(const wxString& list)
{
    m_pAPI = std::make_unique<CRTMAPI>(m_Handler, m_Settings.get(), m_TryWithoutProxy, GetStopFlag());
    // Beside the offline copy, whether or not that is kept.
    if (m_Settings->backupPath.IsOk())
    {
        wxFileName state =
            CreateOfflineFilePath(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), FileName("Unfinished"));
        state.SetExt("txt");
        m_pAPI->SetStateFile(state.GetFullPath());
    }
    if (list.IsEmpty())
        return SOURCE_RESULT_OK;   // every list, and the service's default list for new tasks
    wxString id;
    const uint32_t result = m_pAPI->ReadListId(m_Settings->authToken, list, id);
    if (result != SOURCE_RESULT_OK)
    {
        m_pAPI.reset();
        return result;
    }
    m_pAPI->SetListId(id);
    return SOURCE_RESULT_OK;
}

uint32_t CRTMThread::EnsureAPI()
{
    return m_pAPI ? SOURCE_RESULT_OK : CreateAPI(m_Settings->list);
}

uint32_t CRTMThread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool)
{
    const uint32_t result = EnsureAPI();
    if (result != SOURCE_RESULT_OK)
        return result;
    const uint32_t read = m_pAPI->DownloadTasks(m_Settings->authToken, pOffline, icalLastRead);
    // The next read asks for the changes since this one by the service's clock.
    if (read == SOURCE_RESULT_OK)
        m_ServerTime = GetServerTime(m_pAPI->GetLastHeaders());
    return read;
}

void CRTMThread::ReportWritten(uint32_t result, const wxString& uid)
{
    // The loop sends it again later: the editor hears once that it is not written yet, and
    // then the outcome.
    CThreadHelper::ReportWritten(m_Handler ? m_Handler->GetName() : wxString(), result, uid, true);
}

uint32_t CRTMThread::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool)
{
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    uint32_t result = EnsureAPI();
    if (result == SOURCE_RESULT_OK)
        result = m_pAPI->UploadTask(m_Settings->authToken, pIcalComponent, pOffline);
    ReportWritten(result, uid);
    return result;
}

uint32_t CRTMThread::RemoveItems(icalcomponent* pIcalComponent)
{
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    uint32_t result = EnsureAPI();
    if (result == SOURCE_RESULT_OK)
        result = m_pAPI->DeleteTask(m_Settings->authToken, pIcalComponent);
    ReportWritten(result, uid);
    return result;
}

#include "Plugins/ToodledoPlugin/ToodledoThread.h"

#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/ToodledoPlugin/ToodledoHandler.h"

CToodledoThread::CToodledoThread(CToodledoHandler* handler, ToodledoSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
    if (!m_Settings)
        m_Settings = std::make_unique<ToodledoSettings>();
    // Completed tasks are left out of the offline copy: a whole read brings open tasks only.
    m_RemoveCompletedTasks = true;
    if (!m_Settings->proxy_password.empty())
        Toskavelin_Decode(m_Settings->proxy_password, "Proxy");
    const wxString plugin = m_Handler ? m_Handler->GetPlugin() : wxString(CToodledoAPI::c_Service);
    InitOfflineFile(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), plugin + "-" + CalendarName() + "-Offline",
                    m_Settings->keepOfflineCopy);
}

CToodledoThread::~CToodledoThread() = default;

wxThread::ExitCode CToodledoThread::Entry()
{
    return HandleOperations(m_Handler, m_Settings->pollForChanges ? 60 : 0, m_Settings->retryProxy);
}

wxString CToodledoThread::CalendarName() const
{
    return m_Handler ? m_Handler->GetName() : wxString();
}

uint32_t CToodledoThread::CreateAPI(std::unique_ptr<CToodledoAPI>& pAPI)
{
    if (!pAPI)
        pAPI = std::make_unique<CToodledoAPI>(m_Handler, m_Settings.get(), m_TryWithoutProxy, this);
    return SOURCE_RESULT_OK;
}

void CToodledoThread::BeforeOfflineWrite(icalcomponent* pIcalComponent)
{
    // A change or removal of a new task that has become one of the service's is kept as one
    // of that task.
    const wxString made = m_pAPI ? m_pAPI->MadeUid(CPluginHandler::GetGuid(pIcalComponent)) : wxString();
    if (!made.IsEmpty())
    {
        icalcomponent_set_uid(pIcalComponent, made.utf8_str());
        CPluginHandler::RemoveXProperty(pIcalComponent, CUnansweredMark::c_Property);
        return;
    }
    const wxString mark = m_pAPI ? m_pAPI->UnansweredMark(CPluginHandler::GetGuid(pIcalComponent)) : wxString();
    if (!mark.IsEmpty())
        CPluginHandler::CreateXProperty(pIcalComponent, CUnansweredMark::c_Property, mark);
}

uint32_t CToodledoThread::SignIn()
{
    CreateAPI(m_pAPI);
    // The user heard of the last refusal: the tries after it only log until one succeeds.
    m_pAPI->SetQuiet(m_SignInRefused);
    const uint32_t result = m_pAPI->Authenticate();
    m_pAPI->SetQuiet(false);
    m_SignInRefused = result != SOURCE_RESULT_OK && result != SOURCE_RESULT_NO_CONNECTION;
    return m_SignInRefused ? SOURCE_RESULT_AUTH_REFUSED : result;
}

uint32_t CToodledoThread::WithSignIn(const std::function<uint32_t()>& call)
{
    const wxString used = CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, CToodledoAPI::c_Service);
    const uint32_t result = call();
    if (result != SOURCE_RESULT_AUTH_REFUSED || ShouldQuit())
        return result;
    // The refused token is of no more use: while no new one comes, each pass signs in before it
    // sends anything.
    if (CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, CToodledoAPI::c_Service) == used)
        CTokenCache::SetToken(ACCESS_TOKEN, m_Settings->email, CToodledoAPI::c_Service, wxString());
    const uint32_t signedIn = SignIn();
    return signedIn == SOURCE_RESULT_OK ? call() : signedIn;
}

uint32_t CToodledoThread::Authenticate(wxString& strError)
{
    if (!CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, CToodledoAPI::c_Service).IsEmpty())
        return SOURCE_RESULT_OK;
    CreateAPI(m_pAPI);
    if (!m_pAPI)
    {
        strError = wxGetTranslation("Authentication failed.");
        return SOURCE_RESULT_FAILED;
    }
    const uint32_t result = m_pAPI->Authenticate();
    if (result != SOURCE_RESULT_OK)
        strError = wxGetTranslation(
            "Unable to authenticate to Toodledo.\nPlease verify that your email\nand password are correct.");
    return result;
}

// ---- One pass -----------------------------------------------------------------------------------

uint32_t CToodledoThread::Initialize(COffline*, bool)
{
    if (!CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, CToodledoAPI::c_Service).IsEmpty())
        return SOURCE_RESULT_OK;
    return SignIn();
}

uint32_t CToodledoThread::Finalize()
{
    return SOURCE_RESULT_OK;
}

uint32_t CToodledoThread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
{
    CreateAPI(m_pAPI);
    uint32_t result = WithSignIn([this] { return m_pAPI->DownloadFolderId(); });
    if (result != SOURCE_RESULT_OK || ShouldQuit())
        return result;
    result = WithSignIn([&] { return m_pAPI->DownloadTasks(pOffline, icalLastRead, bPolling); });
    m_ServerTime = m_pAPI->GetServerTime();
    return result;
}

uint32_t CToodledoThread::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool)
{
    if (!pIcalComponent)
        return SOURCE_RESULT_FAILED;
    CreateAPI(m_pAPI);
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    const uint32_t result = WithSignIn([&] { return m_pAPI->UploadTask(pIcalComponent, pOffline); });
    // A write that waits for the connection is told once that it is not written yet, and then
    // the outcome.
    ReportWritten(CalendarName(), result, uid, true);
    return result;
}

uint32_t CToodledoThread::RemoveItems(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return SOURCE_RESULT_FAILED;
    CreateAPI(m_pAPI);
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    const uint32_t result = WithSignIn([&] { return m_pAPI->DeleteTask(pIcalComponent); });
    ReportWritten(CalendarName(), result, uid, true);
    return result;
}

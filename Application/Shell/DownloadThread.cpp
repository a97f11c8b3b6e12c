#include "Application/Shell/DownloadThread.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <curl/curl.h>
#include <wx/event.h>
#include <wx/utils.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"
#include "Plugins/Common/CurlSetup.h"
#include "Plugins/Common/ThreadHelper.h"

namespace
{
std::atomic<long> c_TestStallSeconds{0};
std::atomic<size_t> c_TestMaxBytes{0};
std::atomic<int> c_LiveThreads{0};
std::mutex c_TestCaGuard;
wxString c_TestCaFile;   // guarded by c_TestCaGuard   // download threads made and not yet destroyed

// The body buffer and its limit, for the write callback.
struct CappedBuffer
{
    wxMemoryBuffer* buffer;
    size_t limit;
    bool overflow = false;
};

// Appends to the buffer; a body beyond the limit ends the transfer (a short count is an error
// for libcurl).
size_t CappedWrite(void* ptr, size_t size, size_t nmemb, void* data)
{
    CappedBuffer* target = static_cast<CappedBuffer*>(data);
    const size_t count = size * nmemb;
    if (target->buffer->GetDataLen() + count > target->limit)
    {
        target->overflow = true;
        return 0;
    }
    target->buffer->AppendData(ptr, count);
    return count;
}

// RAII for one transfer handle.
struct CurlHandle
{
    CURL* handle = NewCurlHandle();
    ~CurlHandle()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};
}   // namespace

CDownloadThread::CDownloadThread(wxEvtHandler* pEventHandler, const wxString& strUrl, int ref,
                                 const wxString& strID, const wxString& strSkin, const wxString& strData,
                                 int iCommand, bool bVersionText)
    : wxThread(wxTHREAD_DETACHED),
      m_Url(DecodeUrl(strUrl)),
      m_Ref(ref),
      m_Data(strData),
      m_ID(strID),
      m_Skin(strSkin),
      m_Result(1024),
      m_Command(iCommand),
      m_EventHandler(pEventHandler)
{
    ++c_LiveThreads;
    const long testStall = c_TestStallSeconds.load();
    m_StallSeconds = testStall > 0 ? testStall : CThreadHelper::c_StallSeconds;
    const size_t testMax = c_TestMaxBytes.load();
    m_MaxBytes = testMax > 0 ? testMax : c_MaxBytes;
    if (bVersionText)
    {
        m_HttpsOnly = true;
        m_MaxBytes = std::min(m_MaxBytes, c_MaxVersionBytes);
    }
    {
        std::lock_guard<std::mutex> lock(c_TestCaGuard);
        if (!c_TestCaFile.empty())
            m_CaFile = c_TestCaFile.fn_str();
    }
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return;
    m_StartupDelaySecs = config->StartupDelaySecs.GetValue();
    ProxyParams proxy;
    Toskavelin_GetNetworkParameters(&proxy, nullptr);
    m_ProxyServer = proxy.strProxyServer;
    m_ProxyUser = proxy.strProxyUser;
    m_ProxyPassword = proxy.strProxyPassword;
    m_ProxyType = proxy.iProxyType;
    m_ProxyRetry = proxy.bRetryIfFailed;
}

CDownloadThread::~CDownloadThread()
{
    --c_LiveThreads;
}

bool CDownloadThread::WaitForAll(int timeoutMs)
{
    for (int waited = 0; c_LiveThreads.load() > 0; waited += 10)
    {
        if (waited >= timeoutMs)
        {
            CLog::WarningArgs("%i download threads did not end in time.", c_LiveThreads.load());
            return false;
        }
        wxMilliSleep(10);
    }
    wxMilliSleep(20);   // the toolkit's own end of the last thread
    return true;
}

CDownloadThread* CDownloadThread::Start(wxEvtHandler* pEventHandler, const wxString& strUrl, int ref,
                                        const wxString& strID, const wxString& strSkin, const wxString& strData,
                                        int iCommand, bool bVersionText)
{
    CDownloadThread* thread =
        new CDownloadThread(pEventHandler, strUrl, ref, strID, strSkin, strData, iCommand, bVersionText);
    wxThreadError error = thread->Create();
    if (error == wxTHREAD_NO_ERROR)
        error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        CLog::ErrorArgs("Unable to start the download thread (%i)", static_cast<int>(error));
        delete thread;   // it never ran, so the toolkit does not delete it
        return nullptr;
    }
    return thread;
}

wxString CDownloadThread::DecodeUrl(wxString strUrl)
{
    strUrl.Replace("%26", "&");
    strUrl.Replace("%3A", ":");
    return strUrl;
}

void CDownloadThread::SetLimitsForTests(long stallSeconds, size_t maxBytes)
{
    c_TestStallSeconds.store(stallSeconds);
    c_TestMaxBytes.store(maxBytes);
}

void CDownloadThread::SetCaFileForTests(const wxString& strPath)
{
    std::lock_guard<std::mutex> lock(c_TestCaGuard);
    c_TestCaFile = strPath;
}

void CDownloadThread::End()
{
    // Everything under the lock: the thread cannot return (and the toolkit delete the object)
    // before the lock is released, and nothing here touches the object after that.
    std::lock_guard<std::mutex> lock(m_PostGuard);
    m_Ended = true;
    m_Quit.store(true);
    m_EndSignal.notify_all();
}

wxThread::ExitCode CDownloadThread::Entry()
{
    if (m_StartupDelaySecs > 0)
    {
        while (!ShouldEnd() && CClock::NowSeconds() < CAppContext::Get().GetStartupTime() + m_StartupDelaySecs)
            Sleep(100);
    }
    const int code = ShouldEnd() ? 0 : DownloadData(m_Url, m_Result);
    {
        std::lock_guard<std::mutex> lock(m_PostGuard);
        if (!m_Ended && m_EventHandler)
        {
            wxCommandEvent event(wxEVT_CUSTOM_EVENT, m_Command);
            event.SetInt(code);
            event.SetClientData(static_cast<CDownloadResult*>(this));
            m_EventHandler->AddPendingEvent(event);
        }
    }
    // Waits until the receiver has read the result (or the toolkit ends every thread).
    std::unique_lock<std::mutex> lock(m_PostGuard);
    while (!m_Ended && !TestDestroy())
        m_EndSignal.wait_for(lock, std::chrono::milliseconds(100));
    return nullptr;
}

int CDownloadThread::DownloadData(const wxString& strUrl, wxMemoryBuffer& buffer)
{
    CurlHandle curl;
    if (!curl.handle)
    {
        CLog::Error("Unable to initialize the network library.");
        return 0;
    }
    long code = 0;
    CappedBuffer body{&buffer, m_MaxBytes};
    const wxScopedCharBuffer url = strUrl.utf8_str();
    // A script's address may carry a key or a token: the log shows it scrubbed.
    const wxString logged = CThreadHelper::ScrubSecrets(strUrl);
    while (!ShouldEnd())
    {
        CLog::DebugArgs("Downloading: %s", logged);
        curl_easy_reset(curl.handle);
        CThreadHelper::ConfigureTransfer(curl.handle, &m_Quit, nullptr);
        // A script's download reads web pages: no other protocol, and no file of this computer.
        curl_easy_setopt(curl.handle, CURLOPT_PROTOCOLS_STR, m_HttpsOnly ? "https" : "http,https");
        curl_easy_setopt(curl.handle, CURLOPT_REDIR_PROTOCOLS_STR, m_HttpsOnly ? "https" : "http,https");
        if (m_CaFile.length() > 0)
            curl_easy_setopt(curl.handle, CURLOPT_CAINFO, m_CaFile.data());
        curl_easy_setopt(curl.handle, CURLOPT_LOW_SPEED_TIME, m_StallSeconds);
        InitGeneralSettings(curl.handle);
        curl_easy_setopt(curl.handle, CURLOPT_URL, url.data());
        curl_easy_setopt(curl.handle, CURLOPT_USERAGENT, "Toskavelin-Calendar/1.1");
        curl_easy_setopt(curl.handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, &CappedWrite);
        curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, static_cast<void*>(&body));
        curl_easy_setopt(curl.handle, CURLOPT_FOLLOWLOCATION, 1L);
        buffer.SetDataLen(0);
        const CURLcode result = curl_easy_perform(curl.handle);
        if (result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_RESOLVE_HOST ||
            result == CURLE_COULDNT_CONNECT || result == CURLE_RECV_ERROR)
        {
            CLog::Warning("Unable to connect to the host.");
            if (!m_TryWithoutProxy && m_ProxyRetry && !m_ProxyServer.empty())
            {
                m_TryWithoutProxy = true;
                continue;
            }
            code = 0;
            break;
        }
        curl_easy_getinfo(curl.handle, CURLINFO_RESPONSE_CODE, &code);
        if (body.overflow)
        {
            // A reply this large is no skin's data: nothing of it is handed on.
            CLog::WarningArgs("The download of %s is larger than %llu bytes and was stopped.", logged,
                              static_cast<unsigned long long>(m_MaxBytes));
            buffer.SetDataLen(0);
            code = 0;
            break;
        }
        CLog::DebugArgs("Download finished: %s (%i) %i", logged, static_cast<int>(result), static_cast<int>(code));
        if (result != CURLE_OK || code < 200 || code > 299)
        {
            if (result != CURLE_OK)
            {
                // A reply cut off by a time-out or a broken connection is no reply, whatever
                // its status line said: the receiver is told nothing arrived. A script still
                // gets the part that came, by its size; a version text is dropped whole.
                if (m_HttpsOnly)
                    buffer.SetDataLen(0);
                code = 0;
            }
            const char* error = static_cast<const char*>(m_ErrorBuffer.GetData());
            if (error && *error)
                CLog::Debug("Curl error: " + CThreadHelper::CurlErrorText(error));
            if (result == CURLE_UNSUPPORTED_PROTOCOL)
                CLog::WarningArgs(m_HttpsOnly ? "Only https addresses are downloaded: %s"
                                              : "Only http and https addresses are downloaded: %s",
                                  logged);
        }
        else
        {
            const char zero = 0;
            buffer.AppendData(&zero, 1);
        }
        break;
    }
    return static_cast<int>(code);
}

void CDownloadThread::InitGeneralSettings(void* pCurl)
{
    CURL* curl = static_cast<CURL*>(pCurl);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!m_ProxyServer.empty() && !m_TryWithoutProxy)
    {
        m_ProxyBuffer = m_ProxyServer.utf8_str();
        curl_easy_setopt(curl, CURLOPT_PROXY, m_ProxyBuffer.data());
        long type = CURLPROXY_HTTP;
        if (m_ProxyType == PROXY_TYPE_SOCKS4)
            type = CURLPROXY_SOCKS4;
        else if (m_ProxyType == PROXY_TYPE_SOCKS5)
            type = CURLPROXY_SOCKS5;
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, type);
        if (!m_ProxyUser.empty())
        {
            // Both parts are URL-decoded by libcurl; the user name comes encoded already.
            wxString credentials = m_ProxyUser;
            if (!m_ProxyPassword.empty())
            {
                wxString password = m_ProxyPassword;
                Toskavelin_Decode(password, "Proxy");
                credentials += ":" + Toskavelin_UrlEncode(password);
            }
            m_ProxyAuthBuffer = credentials.utf8_str();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, m_ProxyAuthBuffer.data());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }
    else if (m_TryWithoutProxy)
        curl_easy_setopt(curl, CURLOPT_PROXY, "");   // not even one from the environment
    m_ErrorBuffer.SetBufSize(CURL_ERROR_SIZE + 1);
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    if (Toskavelin_GetLogLevel() & 16)
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(m_ErrorBuffer.GetData()));
}

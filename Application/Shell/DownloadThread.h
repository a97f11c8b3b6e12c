#pragma once
// CDownloadThread: a short-lived detached thread that fetches one URL into memory and tells an
// event handler when it is done. Scripts' downloads (event 2007) and the update check (event
// 2008) use it; the receiver reads the result on the GUI thread, then calls End().
//
// The transfer has the set-up of every transfer of the program (CThreadHelper::
// ConfigureTransfer: connect and stall time-outs, certificate and host-name checks, a redirect
// limit) and takes http and https only, so a script cannot read local files or talk other
// protocols through it. The body is kept in memory up to c_MaxBytes. The update check's download
// of a version text (bVersionText) takes https only, also for redirects, and keeps at most
// c_MaxVersionBytes.
//
// Threads: made and started on the GUI thread, which also reads the settings for it then. The
// thread touches no object of the program but its own members and the logger, and posts one
// event (wxEvtHandler::AddPendingEvent is safe from any thread). End() and the post share a
// lock, so once End() returned the thread never posts; End() also aborts a running transfer
// and wakes the thread, which then returns from Entry, and the toolkit deletes the object.
// End() signals under the lock instead of calling wxThread::Delete: Delete touches the object
// after it has let the thread go, and a detached thread may be gone by then.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <wx/buffer.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Application/Control/DownloadResult.h"
#include "Plugins/Common/API.h"   // eProxyType

class wxEvtHandler;

class CDownloadThread : public wxThread, public CDownloadResult
{
public:
    static constexpr size_t c_MaxBytes = 64u * 1024u * 1024u;   // the largest body kept
    static constexpr size_t c_MaxVersionBytes = 4096u;           // the largest version text kept

    CDownloadThread(wxEvtHandler* pEventHandler, const wxString& strUrl, int ref, const wxString& strID,
                    const wxString& strSkin, const wxString& strData, int iCommand, bool bVersionText = false);
    ~CDownloadThread() override;

    // Makes and runs a thread; null (with "Unable to start the download thread (%i)" logged)
    // when it cannot run.
    static CDownloadThread* Start(wxEvtHandler* pEventHandler, const wxString& strUrl, int ref,
                                  const wxString& strID, const wxString& strSkin, const wxString& strData,
                                  int iCommand, bool bVersionText = false);

    // Every "%26" becomes "&" and every "%3A" ":" (upper-case escapes only).
    static wxString DecodeUrl(wxString strUrl);

    // Shutdown: waits up to the time for every download thread told to end to be gone, so none
    // runs while the program's globals are torn down. False when some are still there.
    static bool WaitForAll(int timeoutMs);

    // Tests: the stall time-out (seconds) and the largest body (bytes) of the downloads made
    // from now on; 0 restores the program's own.
    static void SetLimitsForTests(long stallSeconds, size_t maxBytes);
    // Tests: the certificate authorities (a PEM file) that https downloads made from now on
    // trust in place of the system's; empty restores the system's.
    static void SetCaFileForTests(const wxString& strPath);

    const wxMemoryBuffer& GetResult() const override { return m_Result; }
    wxString GetData() const override { return m_Data; }
    wxString GetID() const override { return m_ID; }
    wxString GetSkin() const override { return m_Skin; }
    wxString GetUrl() const override { return m_Url; }
    int GetRef() const override { return m_Ref; }
    void End() override;

protected:
    ExitCode Entry() override;

private:
    bool ShouldEnd() { return m_Quit.load() || TestDestroy(); }
    // One download with its retry without the proxy; the HTTP code, 0 without a reply.
    int DownloadData(const wxString& strUrl, wxMemoryBuffer& buffer);
    void InitGeneralSettings(void* pCurl);

    wxString m_Url;
    int m_Ref;
    wxString m_Data;
    wxString m_ID;
    wxString m_Skin;
    wxMemoryBuffer m_Result;
    int m_Command;
    wxEvtHandler* m_EventHandler;
    wxString m_ProxyUser;
    wxString m_ProxyPassword;   // stored-password form
    wxString m_ProxyServer;
    eProxyType m_ProxyType = PROXY_TYPE_HTTP;
    bool m_ProxyRetry = false;
    bool m_TryWithoutProxy = false;
    wxCharBuffer m_ProxyBuffer;
    wxCharBuffer m_ProxyAuthBuffer;
    wxMemoryBuffer m_ErrorBuffer;
    int m_StartupDelaySecs = 0;
    long m_StallSeconds;
    size_t m_MaxBytes;
    bool m_HttpsOnly = false;
    wxCharBuffer m_CaFile;   // empty: the system's authorities

    std::atomic<bool> m_Quit{false};   // set by End(); aborts the transfer
    std::mutex m_PostGuard;            // guards m_Ended and the post of the result event
    std::condition_variable m_EndSignal;   // End() wakes the thread's last wait
    bool m_Ended = false;
};

#pragma once
// CNetworkHandler: the calendar source "Network Shared Calendar", one iCalendar file kept on a
// web server (HTTP, HTTPS, WebDAV; URLs may use the webcal and webdav schemes) or on an FTP
// server. The file is always read and written whole. The handler keeps the calendar's settings
// in its group [Network Shared Calendar/<calendar name>], shows them as settings rows and owns
// the sync thread (CNetworkThread) that does every transfer; reads, writes and removals only
// queue operations for that thread (CPluginHandler).
//
// The server password is kept in its stored form everywhere in the handler and the settings
// file (service text "Network Shared Calendar-<calendar name>"); only the thread's own copy of
// the settings holds it in clear.
//
// Threads: every member runs on the GUI thread. The thread works on its own copy of the
// settings and never touches the handler's.

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"

#include <wx/filename.h>

class CNetworkThread;

enum NETWORK_AUTH_TYPE
{
    NETWORK_AUTH_TYPE_BASIC = 0,
    NETWORK_AUTH_TYPE_DIGEST = 1,
    NETWORK_AUTH_TYPE_GSSNEGOTIATE = 2,
    NETWORK_AUTH_TYPE_NTLM = 3,
};

// The settings of one shared calendar; the handler and each of its threads have their own copy.
struct NetworkSettings
{
    wxString url;                       // "Url"
    wxString username;                  // "Username"; empty = no credentials
    wxString password;                  // "Password"; stored form (clear in a thread's copy)
    int pollFrequency = 0;              // "PollFrequency", minutes; 0 or less = no polling
    bool backup = true;                 // "Backup": a dated backup before each upload
    wxFileName backupPath;              // folder of the offline copy and the backups; not stored
    wxString proxy;                     // from the application; not stored
    wxString proxy_username;            // URL-encoded, from the application
    wxString proxy_password;            // stored form (clear in a thread's copy)
    eProxyType proxy_type = PROXY_TYPE_HTTP;
    bool retryProxy = false;            // retry without the proxy when a connection fails
    bool suppressErrors = false;        // "SuppressErrors": log transfer errors, show no box
    bool keepOfflineCopy = false;       // "KeepOfflineCopy"
    bool simultaneousTransfer = false;  // from the application; not stored (passes overlap always)
    int64_t lastSync = 0;               // "LastSync": Unix seconds of the last merge
    bool safeUpload = false;            // "safeUpload": PUT to "<url>.tmp", then MOVE
    bool dontSendContinue = false;      // "dontSendContinue": no "Expect: 100-continue"
    bool disableCookies = false;        // "disableCookies"
    long useFTPS = 0;                   // "useFTPS": CURLOPT_USE_SSL value for FTP
    NETWORK_AUTH_TYPE authType = NETWORK_AUTH_TYPE_BASIC;   // "authType"
    // The largest calendar file a download takes; from the application, not stored.
    size_t maxDownloadBytes = c_DefaultMaxDownloadBytes;
};

class CNetworkHandler : public CPluginHandler
{
public:
    static const int c_VersionMajor = 1;
    static const int c_VersionMinor = 13;

    CNetworkHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // The constructor that start-up registers with the table of source types for
    // "Network Shared Calendar"; the caller owns the handler.
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // Stops the thread (see CThreadHelper::QuitThread), then deletes the rows.
    ~CNetworkHandler() override;

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    wxString GetOfflineCopy() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    const NetworkSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    // The running thread, or null.
    CNetworkThread* GetThread() const { return m_NetworkThread; }

    // The part of the URL behind its last "/" (the whole URL when it has none).
    static wxString GetLastUrlSegment(const wxString& url);
    // The name of the offline copy before the file-name rule is applied:
    // "<source type>-<calendar name>-Offline-<last URL segment>".
    wxString GetOfflineName() const;

private:
    static const int c_RowCount = 9;
    CalendarHandlerSetting* m_Settings[c_RowCount + 1];
    NetworkSettings m_CurrentSettings;
    CNetworkThread* m_NetworkThread = nullptr;   // owned
};

#pragma once
// CCalDAVHandler: the calendar source "CalDAV Calendar", one calendar collection on a CalDAV
// server. The handler keeps the calendar's settings in its group [CalDAV Calendar/<calendar
// name>], shows them as settings rows, lists the server's calendars for the user to choose from
// (the settings action), tells the editors whether the calendar takes events, tasks or both,
// and owns the sync thread (CCalDAVThread) that does every transfer; reads, writes and removals
// only queue operations for that thread (CPluginHandler).
//
// The server password is kept in its stored form in the handler and the settings file
// (service text "CalDAV Calendar-<calendar name>"); only the rows shown to the user and the
// thread's own copy of the settings hold it in clear, and it never reaches a log line.
//
// Threads: every member runs on the GUI thread, except RunSettingsAction (the dialog's worker
// thread, on its own copy of the settings; it changes only the calendar row) and
// SetSupport/GetSupport, which the sync thread calls.

#include <atomic>

#include <wx/filename.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"

class CCalDAVThread;

// Which kinds of component the calendar holds; bits.
enum CALDAV_SUPPORT
{
    CALDAV_SUPPORT_AUTOMATIC = 0,   // find out from the server
    CALDAV_SUPPORT_EVENTS = 1,
    CALDAV_SUPPORT_TASKS = 2,
    CALDAV_SUPPORT_BOTH = 3,
};

enum CalDAV_AUTH_TYPE
{
    CalDAV_AUTH_TYPE_BASIC = 0,
    CalDAV_AUTH_TYPE_DIGEST = 1,
    CalDAV_AUTH_TYPE_GSSNEGOTIATE = 2,
    CalDAV_AUTH_TYPE_NTLM = 3,
};

// The rows of the settings page, by position.
enum CalDAV_SETTINGS
{
    CalDAV_SETTINGS_URL = 0,
    CalDAV_SETTINGS_USER = 1,
    CalDAV_SETTINGS_PASS = 2,
    CalDAV_SETTINGS_CALENDAR = 3,
    CalDAV_SETTINGS_POLL = 4,
    CalDAV_SETTINGS_SUPPRESS_ERRORS = 5,
    CalDAV_SETTINGS_KEEP_OFFLINE_COPY = 6,
    CalDAV_SETTINGS_AUTH_TYPE = 7,
    CalDAV_SETTINGS_SUPPORT = 8,
    CalDAV_SETTINGS_LAST = 9,
};

// The settings of one CalDAV calendar; the handler and each of its threads have their own copy.
struct CalDAVSettings
{
    wxString url;                       // "Url": the collection, or an address to discover from
    wxString username;                  // "Username"; empty = no credentials
    wxString password;                  // "Password"; stored form (clear in a thread's copy)
    wxString calendar;                  // "Calendar": display name of the chosen collection
    int pollFrequency = 0;              // "PollFrequency", minutes; 0 = never
    wxFileName backupPath;              // its folder holds the offline copy; not stored
    wxString proxy;                     // from the application; not stored
    wxString proxy_username;            // URL-encoded, from the application
    wxString proxy_password;            // stored form (clear in a thread's copy)
    eProxyType proxy_type = PROXY_TYPE_HTTP;
    bool retryProxy = false;            // retry without the proxy when a connection fails
    bool suppressErrors = false;        // "SuppressErrors": log transfer errors, show no box
    bool keepOfflineCopy = false;       // "KeepOfflineCopy"
    bool simultaneousTransfer = false;  // from the application; not stored
    int64_t lastSync = 0;               // "LastSync": Unix seconds of the last full sync
    bool dontSendContinue = false;      // "dontSendContinue": an empty "Expect:" header
    bool disableCookies = false;        // "disableCookies": no cookie file
    CalDAV_AUTH_TYPE authType = CalDAV_AUTH_TYPE_BASIC;   // "authType"
    CALDAV_SUPPORT support = CALDAV_SUPPORT_AUTOMATIC;    // "support"
};

class CCalDAVHandler : public CPluginHandler
{
public:
    CCalDAVHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // The constructor that start-up registers with the table of source types for
    // "CalDAV Calendar"; the caller owns the handler.
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // Stops the thread (see CThreadHelper::QuitThread), then deletes the rows.
    ~CCalDAVHandler() override;

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    wxString GetOfflineCopy() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;
    wxString GetWizardButtonText() override;
    // Lists the server's calendars in the calendar row; the row numbers it changed (3), or none
    // with the reason in strError.
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override;
    // False for new tasks (0x40) while the calendar holds no tasks and for new events (0x20)
    // while it holds no events; otherwise every bit of checkFlags must be in handlerFlags.
    bool IsValidCalendar(int handlerFlags, int checkFlags) override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    // A new copy of the settings, owned by the caller.
    [[nodiscard]] CalDAVSettings* DuplicateSettings() const;
    // The kinds the calendar holds in effect (never automatic); the sync thread sets it from
    // the collection's supported components.
    void SetSupport(CALDAV_SUPPORT support) { m_Support = support; }
    CALDAV_SUPPORT GetSupport() const { return m_Support.load(); }

    const CalDAVSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    // The running thread, or null.
    CCalDAVThread* GetThread() const { return m_CalDAVThread; }

private:
    CalendarHandlerSetting* m_Settings[CalDAV_SETTINGS_LAST + 1];
    CalDAVSettings m_CurrentSettings;
    CCalDAVThread* m_CalDAVThread = nullptr;   // owned
    std::atomic<CALDAV_SUPPORT> m_Support{CALDAV_SUPPORT_EVENTS};
};

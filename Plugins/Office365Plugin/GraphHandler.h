#pragma once
// CGraphHandler: what the handlers of both Microsoft sources (COffice365Handler and
// CMicrosoftToDoHandler) are: one calendar or task list of a Microsoft account, read and
// written through Microsoft Graph by the source's sync thread. The handler keeps the
// settings in the group [<source type>/<name>] and the account's OAuth values in
// [<auth group>/<e-mail>] (AuthCode, CodeVerifier and RefreshToken, only in their stored form;
// the auth group itself may hold ClientId and ClientSecret, else the deployment's are used).
// It shows the settings as rows, sends the browser to Microsoft's consent page with a fresh
// proof key, takes the code that comes back only while that consent is pending, and lists
// the account's calendars or lists for the wizard (RunSettingsAction). While the source is
// enabled its sync thread runs, started by Initialize.
//
// The wizard's temporary handler (IsTemporary) writes no settings group, starts no thread and,
// only then, borrows the e-mail address of the first source of its type that has one; a
// calendar the user named "Dummy" is an ordinary calendar.
//
// Threads: every member runs on the GUI thread, except RunSettingsAction (the wizard's action
// thread, on its own copy of the settings; it changes row 1 only).

#include <vector>

#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Office365Plugin/GraphSettings.h"
#include "Plugins/Office365Plugin/MicrosoftGraph.h"

class CGraphThread;

// The rows of the settings page, by position (the same for both sources).
enum GRAPH_SETTINGS
{
    GRAPH_SETTINGS_EMAIL = 0,
    GRAPH_SETTINGS_CALENDAR = 1,
    GRAPH_SETTINGS_EVENT_COUNT = 2,
    GRAPH_SETTINGS_POLL = 3,
    GRAPH_SETTINGS_TIMEZONE = 4,
    GRAPH_SETTINGS_KEEP_OFFLINE_COPY = 5,
    GRAPH_SETTINGS_SUPPRESS_ERRORS = 6,
    GRAPH_SETTINGS_UID = 7,
    GRAPH_SETTINGS_LAST = 8,
};

class CGraphHandler : public CPluginHandler
{
public:
    CGraphHandler(const MicrosoftService& service, wxConfigBase* config, const wxString& name, const wxString& plugin);
    ~CGraphHandler() override;

    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    wxString GetOfflineCopy() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    wxString GetSuggestedName() override;
    wxString GetWizardButtonText() override;
    // Takes the code only while this handler's consent is pending, and once.
    void SetAuthCode(const wxString& code) override;
    // True when a code is at hand; else (and always with bResetTokens, which first forgets the
    // account's code and tokens) starts the consent and returns false. Without a client id
    // nothing opens.
    bool RunPreSettingsAction(bool bResetTokens, wxWindow* window) override;
    // Lists the account's calendars or lists into row 1 as "name||id" entries and returns {1};
    // an empty list with the text to show in strError when that fails.
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    const MicrosoftGraphSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    CGraphThread* GetThread() const { return m_Thread; }
    const MicrosoftService& GetService() const { return m_Service; }
    // Whether a consent was started and its code has not come yet.
    [[nodiscard]] bool IsConsentPending() const { return !m_PendingVerifier.IsEmpty(); }

protected:
    // A new thread of the source's own class on a copy of the settings (owned by it).
    [[nodiscard]] virtual CGraphThread* NewThread() = 0;
    // The rows and values are copied from another handler of the same class.
    void CopyFrom(const CGraphHandler& other);
    // A copy of the settings whose texts share nothing with the handler's.
    void CopySettings(MicrosoftGraphSettings& copy) const;

private:
    // The account's values: the client of the auth group, then code, verifier and refresh
    // token of the account's subgroup (the refresh token into the token cache, also an empty
    // one).
    void ReadAccount();
    // Forgets the account's code, verifier and both tokens (cache and settings file).
    void ResetAccount();
    [[nodiscard]] wxString AccountGroup(const wxString& email) const;

    const MicrosoftService& m_Service;
    CalendarHandlerSetting* m_Settings[GRAPH_SETTINGS_LAST + 1];
    MicrosoftGraphSettings m_CurrentSettings;
    CGraphThread* m_Thread = nullptr;   // owned; runs while enabled
    wxString m_PendingVerifier;         // clear, in memory only; empty: no consent pending
    wxString m_PendingEmail;
};

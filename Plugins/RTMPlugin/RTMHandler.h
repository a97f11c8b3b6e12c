#pragma once
// CRTMHandler: the task source "Remember The Milk": one named list of the user's account, or
// all of its lists. The calendar's settings live in [Remember The Milk/<calendar name>]; the
// account's token and a frob waiting for the user's authorisation live in the source type's
// own group [Remember The Milk] ("AuthToken", "AuthFrob", in the stored-password form), so
// every Remember The Milk calendar uses the same account. Before its sync thread (CRTMThread)
// starts, the handler runs the service's authorisation check on the GUI thread (CRTMAPI); the
// thread starts when a token is usable or an offline copy can be shown without one.
//
// Threads: every member runs on the GUI thread.

#include "Plugins/Common/PluginHandler.h"
#include "Plugins/RTMPlugin/RTMSettings.h"

class CRTMThread;

// The rows of the settings page, by position.
enum RTM_SETTINGS
{
    RTM_SETTINGS_LIST = 0,
    RTM_SETTINGS_POLL = 1,
    RTM_SETTINGS_SUPPRESS_ERRORS = 2,
    RTM_SETTINGS_KEEP_OFFLINE_COPY = 3,
    RTM_SETTINGS_LAST = 4,
};

class CRTMHandler : public CPluginHandler
{
public:
    CRTMHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    ~CRTMHandler() override;

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    wxString GetOfflineCopy() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    // The wizard shows the page: the service's authorisation runs now when no token is usable.
    void InitSettings(CalendarHandlerSetting** rows) override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    [[nodiscard]] RTMSettings* DuplicateSettings() const;
    const RTMSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    CRTMThread* GetThread() const { return m_RTMThread; }

    static constexpr const char* c_Plugin = "Remember The Milk";

private:
    // The service's authorisation check on a copy of the settings (its proxy password in clear).
    bool CheckAuthentication();
    void ReadToken();

    CalendarHandlerSetting* m_Settings[RTM_SETTINGS_LAST + 1];
    RTMSettings m_CurrentSettings;
    CRTMThread* m_RTMThread = nullptr;   // owned; runs while enabled
};

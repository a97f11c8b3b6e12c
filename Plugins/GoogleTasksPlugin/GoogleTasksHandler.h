#pragma once
// CGoogleTasksHandler: the task source "Google Tasks", one task list of a Google account. The
// handler keeps the list's settings in its group [Google Tasks/<calendar name>] and the
// account's OAuth values in [Google Tasks Auth/<e-mail>] (CGoogleAccount), shows them as
// settings rows, starts the account's consent in the browser and lists the account's task
// lists for the wizard (through CGoogleTasksThread). While the list is enabled its sync thread
// (CGoogleTasksThread) runs, started by Initialize (never for the wizard's temporary handler).
//
// Threads: every member runs on the GUI thread, except RunSettingsAction (the wizard's action
// thread, on its own copy of the settings).

#include <wx/filename.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"

class CGoogleTasksThread;

// The rows of the settings page, by position.
enum GOOGLE_TASKS_SETTINGS
{
    GOOGLE_TASKS_SETTINGS_EMAIL = 0,
    GOOGLE_TASKS_SETTINGS_TASKLIST = 1,
    GOOGLE_TASKS_SETTINGS_POLL = 2,
    GOOGLE_TASKS_SETTINGS_SUPPRESS_ERRORS = 3,
    GOOGLE_TASKS_SETTINGS_KEEP_OFFLINE_COPY = 4,
    GOOGLE_TASKS_SETTINGS_LAST = 5,
};

// The settings of one Google task list; the handler and each of its threads have their own copy.
struct GoogleTasksSettings : GoogleSourceSettings
{
    wxString tasklist;                  // "TaskList": the list's title at Google
};

class CGoogleTasksHandler : public CPluginHandler
{
public:
    CGoogleTasksHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    ~CGoogleTasksHandler() override;

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    wxString GetOfflineCopy() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;
    wxString GetWizardButtonText() override;
    // Takes the code only while this handler's consent is pending, and once.
    void SetAuthCode(const wxString& code) override;
    // True when a code is at hand; else (and always with bResetTokens, which first forgets the
    // account's code and tokens) starts the consent and returns false.
    bool RunPreSettingsAction(bool bResetTokens, wxWindow* window) override;
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    [[nodiscard]] GoogleTasksSettings* DuplicateSettings() const;
    const GoogleTasksSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    const CGoogleAccount& GetAccount() const { return m_Account; }
    CGoogleTasksThread* GetThread() const { return m_GoogleThread; }

private:
    CalendarHandlerSetting* m_Settings[GOOGLE_TASKS_SETTINGS_LAST + 1];
    GoogleTasksSettings m_CurrentSettings;
    CGoogleAccount m_Account;
    CGoogleTasksThread* m_GoogleThread = nullptr;   // owned; runs while enabled
};

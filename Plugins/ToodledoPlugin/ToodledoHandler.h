#pragma once
// CToodledoHandler: the task source "Toodledo", one folder of a Toodledo account (or every task of
// it when no folder is named). The handler keeps the folder's settings in its group
// [Toodledo/<calendar name>] and the account's sign-in in [Toodledo Auth/<e-mail>] ("AuthCode"
// and "RefreshToken", stored only in their encoded form), shared by every calendar of the
// account; [Toodledo Auth] may name the client ("ClientId", "ClientSecret"), else the
// deployment's is used. It shows its settings as rows, sends the browser to Toodledo's
// authorise page (the redirect receiver takes the code only with the state that
// Toskavelin_Authenticate adds) and checks a new authorisation by signing in once. While the
// calendar is enabled its sync thread (CToodledoThread) runs, started by Initialize (never for
// the wizard's temporary handler).
//
// Threads: every member runs on the GUI thread, except RunSettingsAction (the wizard's action
// thread, on its own copy of the settings).

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/ToodledoPlugin/ToodledoSettings.h"

class CToodledoThread;

// The rows of the settings page, by position.
enum TOODLEDO_SETTINGS
{
    TOODLEDO_SETTINGS_EMAIL = 0,
    TOODLEDO_SETTINGS_FOLDER = 1,
    TOODLEDO_SETTINGS_POLL = 2,
    TOODLEDO_SETTINGS_SUPPRESS_ERRORS = 3,
    TOODLEDO_SETTINGS_KEEP_OFFLINE_COPY = 4,
    TOODLEDO_SETTINGS_LAST = 5,
};

class CToodledoHandler : public CPluginHandler
{
public:
    CToodledoHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    ~CToodledoHandler() override;

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    wxString GetOfflineCopy() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;
    wxString GetWizardButtonText() override;
    // Keeps the code for the account (also in its settings, encoded); empty forgets it.
    void SetAuthCode(const wxString& code) override;
    // True when a code is at hand and no reset is asked; else (with bResetTokens after
    // forgetting the account's code and tokens) opens the authorise page and returns false.
    bool RunPreSettingsAction(bool bResetTokens, wxWindow* window) override;
    // Signs in once; a refused code is forgotten. No row changes.
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    [[nodiscard]] ToodledoSettings* DuplicateSettings() const;
    const ToodledoSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    CToodledoThread* GetThread() const { return m_ToodledoThread; }
    // The authorise address for the client id (without the state, which
    // Toskavelin_Authenticate adds).
    [[nodiscard]] static wxString AuthoriseUrl(const wxString& clientId);

private:
    // The account's sign-in values: the client and, for the e-mail, the code and the refresh
    // token (into the token cache, also an empty one).
    void ReadAccount();

    CalendarHandlerSetting* m_Settings[TOODLEDO_SETTINGS_LAST + 1];
    ToodledoSettings m_CurrentSettings;
    CToodledoThread* m_ToodledoThread = nullptr;   // owned; runs while enabled
};

#pragma once
// CGoogleCalendarHandler: the event source "Google Calendar (v3)", one calendar of a Google
// account. The handler keeps the calendar's settings in its group
// [Google Calendar (v3)/<calendar name>] with the subgroup ColorMap (Google's event colours and
// the categories they stand for), and the account's OAuth values in
// [Google Calendar Auth/<e-mail>] (CGoogleAccount). It shows them as settings rows, starts the
// account's consent in the browser, and lists the account's calendars for the wizard
// (RunSettingsAction, through CGoogleCalendarThread). While the calendar is enabled its sync
// thread (CGoogleCalendarThread) runs, started by Initialize.
//
// The wizard's temporary handler (IsTemporary) writes no calendar group and borrows the e-mail
// address of the first Google calendar that has one; a calendar the user named "Dummy" is an
// ordinary calendar.
//
// Threads: every member runs on the GUI thread, except RunSettingsAction (the wizard's action
// thread, on its own copy of the settings; it changes row 1 only).

#include <cstdint>

#include <wx/filename.h>

#include "Application/Core/StringTypes.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"

class CGoogleCalendarThread;

// The rows of the settings page, by position; rows 11 to 21 are the eleven colours.
enum GOOGLE_CALENDAR_SETTINGS
{
    GOOGLE_CALENDAR_SETTINGS_EMAIL = 0,
    GOOGLE_CALENDAR_SETTINGS_CALENDAR = 1,
    GOOGLE_CALENDAR_SETTINGS_UID = 2,
    GOOGLE_CALENDAR_SETTINGS_POLL = 3,
    GOOGLE_CALENDAR_SETTINGS_SUPPRESS_ERRORS = 4,
    GOOGLE_CALENDAR_SETTINGS_KEEP_OFFLINE_COPY = 5,
    GOOGLE_CALENDAR_SETTINGS_IGNORE_PRIVATE = 6,
    GOOGLE_CALENDAR_SETTINGS_LIMIT = 7,
    GOOGLE_CALENDAR_SETTINGS_DELETE_NOTIFICATION = 8,
    GOOGLE_CALENDAR_SETTINGS_IGNORE_BIRTHDAYS = 9,
    GOOGLE_CALENDAR_SETTINGS_COLORMAP_SEPARATOR = 10,
    GOOGLE_CALENDAR_SETTINGS_LAST = 22,
};

// How far back events are read.
enum eGoogleCalendarImportLimit
{
    GOOGLE_CALENDAR_IMPORT_LIMIT_EVERYTHING = 0,
    GOOGLE_CALENDAR_IMPORT_LIMIT_FUTURE_ONLY = 1,
    GOOGLE_CALENDAR_IMPORT_LIMIT_MONTH = 2,
    GOOGLE_CALENDAR_IMPORT_LIMIT_6_MONTHS = 3,
    GOOGLE_CALENDAR_IMPORT_LIMIT_YEAR = 4,
    GOOGLE_CALENDAR_IMPORT_LIMIT_2_YEARS = 5,
};

// Whom Google tells when an event is deleted.
enum eGoogleCalendarDeleteNotifications
{
    GOOGLE_CALENDAR_DELETE_NOTIFICATION_ALL = 0,
    GOOGLE_CALENDAR_DELETE_NOTIFICATION_EXTERNAL_ONLY = 1,
    GOOGLE_CALENDAR_DELETE_NOTIFICATION_FUTURE_ONLY = 2,
    GOOGLE_CALENDAR_DELETE_NOTIFICATION_NONE = 3,
};

// The settings of one Google calendar; the handler and each of its threads have their own copy.
struct GoogleCalendarSettings : GoogleSourceSettings
{
    wxString uid;                       // "UID": Google's calendar id, "#" stored as "%23"
    wxString calendar;                  // "Calendar": its name at Google
    bool ignorePrivate = false;         // "IgnorePrivate"
    bool ignoreEveryoneDismissed = false;   // "IgnoreEveryoneDismissed"
    eGoogleCalendarImportLimit importLimit = GOOGLE_CALENDAR_IMPORT_LIMIT_EVERYTHING;   // "importLimit"
    eGoogleCalendarDeleteNotifications deleteNotifications = GOOGLE_CALENDAR_DELETE_NOTIFICATION_ALL;
    bool ignoreBirthdays = false;       // "IgnoreBirthdays"
    CStringMap colorMap;                // colour key -> category name (empty: none)
    CStringMap colorIndexMap;           // colour key -> Google's colour id, from the sync thread
};

class CGoogleCalendarHandler : public CPluginHandler
{
public:
    CGoogleCalendarHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    ~CGoogleCalendarHandler() override;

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
    // Lists the account's calendars into row 1 as "summary||id" entries and returns {1}; an
    // empty list with the text to show in strError when that fails.
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    [[nodiscard]] GoogleCalendarSettings* DuplicateSettings() const;
    const GoogleCalendarSettings& GetCurrentSettings() const { return m_CurrentSettings; }
    CGoogleCalendarThread* GetThread() const { return m_GoogleThread; }

    // Google's event colours: the key stored in the settings file and used with Google, in the
    // order they are read, and the label the user sees (untranslated).
    struct ColorName
    {
        const char* key;
        const char* label;
    };
    static const ColorName c_Colors[11];

private:
    CalendarHandlerSetting* m_Settings[GOOGLE_CALENDAR_SETTINGS_LAST + 1];
    GoogleCalendarSettings m_CurrentSettings;
    CStringMap m_ColorLabelMap;   // colour key -> translated label
    CGoogleAccount m_Account;
    CGoogleCalendarThread* m_GoogleThread = nullptr;   // owned; runs while enabled
};

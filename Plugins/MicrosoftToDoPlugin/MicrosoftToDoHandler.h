#pragma once
// CMicrosoftToDoHandler: the task source "Microsoft To Do", one task list of a Microsoft
// account, read and written through Microsoft Graph by its sync thread
// (CMicrosoftToDoThread). Its settings, sign-in and list choice are those of every Microsoft
// source (CGraphHandler); the account's OAuth values are in [Microsoft To Do Auth/<e-mail>],
// apart from an Office 365 calendar's of the same account.
//
// Threads: as CGraphHandler.

#include "Plugins/Office365Plugin/GraphHandler.h"

// The rows of the settings page, by position.
enum MICROSOFTTODO_SETTINGS
{
    MICROSOFTTODO_SETTINGS_EMAIL = GRAPH_SETTINGS_EMAIL,
    MICROSOFTTODO_SETTINGS_CALENDAR = GRAPH_SETTINGS_CALENDAR,
    MICROSOFTTODO_SETTINGS_EVENT_COUNT = GRAPH_SETTINGS_EVENT_COUNT,
    MICROSOFTTODO_SETTINGS_POLL = GRAPH_SETTINGS_POLL,
    MICROSOFTTODO_SETTINGS_TIMEZONE = GRAPH_SETTINGS_TIMEZONE,
    MICROSOFTTODO_SETTINGS_KEEP_OFFLINE_COPY = GRAPH_SETTINGS_KEEP_OFFLINE_COPY,
    MICROSOFTTODO_SETTINGS_SUPPRESS_ERRORS = GRAPH_SETTINGS_SUPPRESS_ERRORS,
    MICROSOFTTODO_SETTINGS_UID = GRAPH_SETTINGS_UID,
    MICROSOFTTODO_SETTINGS_LAST = GRAPH_SETTINGS_LAST,
};

class CMicrosoftToDoHandler : public CGraphHandler
{
public:
    CMicrosoftToDoHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    wxString GetWizardDescription() override;
    // A copy of the settings for a thread (the caller owns it).
    [[nodiscard]] MicrosoftToDoSettings* DuplicateSettings() const;

protected:
    [[nodiscard]] CGraphThread* NewThread() override;
};

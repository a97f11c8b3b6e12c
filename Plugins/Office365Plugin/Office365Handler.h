#pragma once
// COffice365Handler: the event source "Office365", one calendar of a Microsoft 365 account,
// read and written through Microsoft Graph by its sync thread (COffice365Thread). Its settings,
// sign-in and calendar choice are those of every Microsoft source (CGraphHandler); the account's
// OAuth values are in [Office 365 Auth/<e-mail>], apart from a To Do list's of the same account.
//
// Threads: as CGraphHandler.

#include "Plugins/Office365Plugin/GraphHandler.h"

class COffice365Thread;

// The rows of the settings page, by position.
enum OFFICE365_SETTINGS
{
    OFFICE365_SETTINGS_EMAIL = GRAPH_SETTINGS_EMAIL,
    OFFICE365_SETTINGS_CALENDAR = GRAPH_SETTINGS_CALENDAR,
    OFFICE365_SETTINGS_EVENT_COUNT = GRAPH_SETTINGS_EVENT_COUNT,
    OFFICE365_SETTINGS_POLL = GRAPH_SETTINGS_POLL,
    OFFICE365_SETTINGS_TIMEZONE = GRAPH_SETTINGS_TIMEZONE,
    OFFICE365_SETTINGS_KEEP_OFFLINE_COPY = GRAPH_SETTINGS_KEEP_OFFLINE_COPY,
    OFFICE365_SETTINGS_SUPPRESS_ERRORS = GRAPH_SETTINGS_SUPPRESS_ERRORS,
    OFFICE365_SETTINGS_UID = GRAPH_SETTINGS_UID,
    OFFICE365_SETTINGS_LAST = GRAPH_SETTINGS_LAST,
};

class COffice365Handler : public CGraphHandler
{
public:
    COffice365Handler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    wxString GetWizardDescription() override;
    // A copy of the settings for a thread (the caller owns it).
    [[nodiscard]] Office365Settings* DuplicateSettings() const;

protected:
    [[nodiscard]] CGraphThread* NewThread() override;
};

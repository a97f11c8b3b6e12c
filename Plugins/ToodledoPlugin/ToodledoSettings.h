#pragma once
// ToodledoSettings: the settings of one Toodledo folder (a calendar of the source "Toodledo").
// The handler keeps one; each sync thread and each settings action gets a copy of its own.
// Codes and secrets are held in clear in memory only; they are stored through the
// stored-password encoding and never logged.

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

#include "Plugins/Common/API.h"

struct ToodledoSettings
{
    wxString email;                     // "Email": the account; names its group in "Toodledo Auth"
    wxString folder;                    // "Folder": the folder's name; empty: every task of the account
    bool pollForChanges = true;         // "PollForChanges": read again every 60 minutes
    bool suppressErrors = false;        // "SuppressErrors": log failures instead of showing them
    bool keepOfflineCopy = false;       // "KeepOfflineCopy"
    bool simultaneousTransfer = false;  // from the application; not stored
    int64_t lastSync = 0;               // "LastSync", seconds since 1970; written by the sync thread
    wxString proxy;                     // from the application; not stored
    wxString proxy_username;            // URL-encoded
    wxString proxy_password;            // stored form in the handler; clear in a thread's copy
    eProxyType proxy_type = PROXY_TYPE_HTTP;
    bool retryProxy = false;            // a lost connection may be retried without the proxy
    wxFileName backupPath;              // its folder holds the offline copy and the dumps
    wxString clientId;                  // "Toodledo Auth/ClientId"; empty: the deployment's
    wxString clientSecret;              // "Toodledo Auth/ClientSecret", clear
    wxString authCode;                  // the account's "AuthCode", clear
    int httpPort = 0;                   // the OAuth redirect receiver's port
};

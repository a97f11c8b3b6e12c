#pragma once
// The settings of one Microsoft source (an Office 365 calendar or a Microsoft To Do list): the
// same record for both, each handler and each of its threads with its own copy. The account's
// OAuth values are read from the source's auth group ("Office 365 Auth" or "Microsoft To Do
// Auth") and its subgroup named by the e-mail address; the refresh token goes into the token
// cache, the access token lives only there.

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

#include "Plugins/Common/API.h"

struct MicrosoftGraphSettings
{
    wxString uid;                       // "UID": Graph's id of the chosen calendar or list
    wxString calendar;                  // "Calendar": its display name
    wxString email;                     // "Email": the account
    wxString timezone;                  // "Timezone": a Windows zone name of COffice365Timezone
    int pollFrequency = 0;              // "PollFrequency", minutes; 0 = never
    int eventCount = 100;               // "EventCount": the most events a read asks for
    bool suppressErrors = false;        // "SuppressErrors"
    bool keepOfflineCopy = false;       // "KeepOfflineCopy"
    bool simultaneousTransfer = false;  // from the application; not stored
    int64_t lastSync = 0;               // "LastSync", written by the sync thread only
    wxString proxy;                     // from the application; not stored
    wxString proxy_username;            // percent-encoded
    wxString proxy_password;            // stored form; the thread decodes its copy
    eProxyType proxy_type = PROXY_TYPE_HTTP;
    bool retryProxy = false;
    wxFileName backupPath;              // its folder holds the offline copy
    wxString clientId;                  // the auth group's "ClientId"; empty: the deployment's
    wxString clientSecret;              // the auth group's "ClientSecret", clear; may stay empty
    wxString authCode;                  // the account's "AuthCode", clear
    wxString codeVerifier;              // the account's "CodeVerifier" of that code's consent, clear
    int httpPort = 0;                   // the redirect receiver's port
};

struct Office365Settings : MicrosoftGraphSettings
{
};

struct MicrosoftToDoSettings : MicrosoftGraphSettings
{
};

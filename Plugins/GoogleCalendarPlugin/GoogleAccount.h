#pragma once
// CGoogleAccount: the OAuth values a Google source keeps for its service and account, and the
// consent that gets the first of them. The service's auth group ("Google Calendar Auth" or
// "Google Tasks Auth") holds ClientId, ClientSecret and ApiKey (empty: the deployment's);
// its subgroup named by the account's e-mail address holds AuthCode, CodeVerifier and
// RefreshToken, written only in their stored form (Toskavelin_Encode with the auth group's
// name) and read through Toskavelin_Decode. The access token lives only in CTokenCache.
//
// A consent makes a fresh proof-key verifier and sends the browser to Google with its S256
// challenge; the receiver's state is added by Toskavelin_Authenticate. The code that comes
// back is taken only while this account's consent is pending, and only once: it is stored
// with its verifier, which the code grant sends.
//
// Threads: the GUI thread (settings object, browser); the values are copied for the threads.

#include <cstdint>
#include <initializer_list>

#include <wx/filename.h>
#include <wx/string.h>

#include "Plugins/Common/API.h"

class wxConfigBase;
class wxWindow;
struct CalendarHandlerSetting;

struct GoogleAuthValues
{
    wxString clientId;
    wxString clientSecret;
    wxString apiKey;
    wxString authCode;       // clear
    wxString codeVerifier;   // clear
    wxString refreshToken;   // clear; also put into the token cache by Read
};

// The settings both Google sources have; each source's own settings add theirs.
struct GoogleSourceSettings
{
    wxString email;                     // "Email": the account
    int pollFrequency = 0;              // "PollFrequency", minutes; 0 = never
    bool suppressErrors = false;        // "SuppressErrors"
    bool keepOfflineCopy = false;       // "KeepOfflineCopy"
    bool simultaneousTransfer = false;  // from the application; not stored
    int64_t lastSync = 0;               // "LastSync", written by the sync thread only
    wxString proxy;                     // from the application; not stored
    wxString proxy_username;
    wxString proxy_password;
    eProxyType proxy_type = PROXY_TYPE_HTTP;
    bool retryProxy = false;
    wxFileName backupPath;
    GoogleAuthValues auth;              // the service's and the account's OAuth values, clear
    int httpPort = 0;                   // the redirect receiver's port
};

class CGoogleAccount
{
public:
    // authGroup: "Google Calendar Auth"; service: the token cache's type, "Google Calendar";
    // scopePath: the scope's path after the API root, "/auth/calendar".
    CGoogleAccount(const wxString& authGroup, const wxString& service, const wxString& scopePath);

    // The account's subgroup, relative to the root.
    [[nodiscard]] wxString GetGroup(const wxString& email) const { return m_AuthGroup + "/" + email; }
    const wxString& GetAuthGroup() const { return m_AuthGroup; }
    const wxString& GetService() const { return m_Service; }

    // Reads the service's and the account's values (nothing without a settings object) and
    // puts the refresh token into the token cache, also an empty one.
    void Read(wxConfigBase* config, const wxString& email, GoogleAuthValues& values) const;
    // Forgets the account's code, verifier and both tokens (cache and settings file).
    void Reset(wxConfigBase* config, const wxString& email, GoogleAuthValues& values) const;

    // Sends the browser to the consent page for the window; false when there is no client id
    // to send (nothing opens) or no verifier could be made.
    bool StartConsent(const GoogleAuthValues& values, const wxString& email, int port, wxWindow* window);
    [[nodiscard]] bool IsConsentPending() const { return !m_PendingVerifier.IsEmpty(); }
    // What a source's RunPreSettingsAction does: with reset, forgets the account's code and
    // tokens; reads the account anew; true when a code is at hand (and no reset), else starts
    // the consent and returns false.
    bool PrepareSettingsAction(wxConfigBase* config, const wxString& email, GoogleAuthValues& values, int port,
                               bool reset, wxWindow* window);
    // For the wizard's temporary handler without an e-mail address: the first one of the type
    // (CAccountLookup::BorrowEmail) and its account's values. Nothing for any other handler.
    void BorrowAccount(wxConfigBase* config, const wxString& typeName, bool temporary, wxString& email,
                       GoogleAuthValues& values) const;
    // Takes the code of the pending consent: stores it with its verifier (queued settings
    // writes) and ends the consent. False, and nothing stored, when no consent is pending (a
    // second code included) or the code is empty.
    bool TakeCode(const wxString& code, const wxString& email, GoogleAuthValues& values);

    // The poll row both Google sources show: "Never" and the choices, the stored value
    // appended when it is none of them, selected; its text the value in decimal.
    static void FillPollRow(CalendarHandlerSetting* row, std::initializer_list<int> choices, int minutes);
    // The row's text as minutes; 0 ("Never" included) for what is no number.
    [[nodiscard]] static int ReadPollRow(const CalendarHandlerSetting* row);

private:
    wxString m_AuthGroup;
    wxString m_Service;
    wxString m_ScopePath;
    wxString m_PendingVerifier;   // clear, in memory only; empty: no consent pending
    wxString m_PendingEmail;
};

#pragma once
// CGoogleTokenExchange: turns a Google source's authorisation code, or later its refresh token,
// into an access token at Google's token endpoint. The code grant sends the code with the
// proof-key verifier of its consent; every value of the body is form-encoded. The access token
// goes into the token cache only, a new refresh token into the cache and, in its stored form,
// the account's settings group. Only https is spoken, redirects are not followed, and the
// transfer has the common time-outs and stops when asked to quit. No secret reaches the log.
//
// Threads: a source's sync thread or a listing action's thread; settings writes and messages
// are queued to the GUI thread.

#include <atomic>
#include <cstdint>

#include <wx/string.h>

#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

class CPluginHandler;

// What differs between the two Google sources, and the account it is for.
struct GoogleTokenRequest
{
    const CGoogleAccount* account = nullptr;   // auth group and token cache type
    wxString userAgent;                          // "Toskavelin-GoogleCalendarPlugin/1.0"
    wxString title;                              // "Google Calendar Error (%s)!"
    wxString revokedMessage;                     // the text when Google refuses the grant
    wxString calendar;                           // the calendar's name, for the title
    wxString email;
    int httpPort = 0;
    bool suppressErrors = false;
    GoogleConnection connection;                 // the proxy and cookies of the source's transfers
};

class CGoogleTokenExchange
{
public:
    CGoogleTokenExchange() = delete;

    // Source result codes: 0 success, 0x80000001 failure (also: not configured), 0x80000002 no
    // connection or stopped by quit, 0x80000003 an unusable reply. bPolling: the cycle was started by the poll
    // timer (no message is shown then). auth: the account's values, its code emptied when
    // Google refused the grant and the user was told. quit may be null.
    [[nodiscard]] static uint32_t Authenticate(const GoogleTokenRequest& request, GoogleAuthValues& auth, bool bPolling,
                                          CPluginHandler* handler, const std::atomic<bool>* quit);
    // For a listing on the settings page: signs in when no access token is cached. False, with
    // the text to show in strError, when Google is not configured (nothing is sent), the sign-in
    // fails or still no access token is cached.
    [[nodiscard]] static bool EnsureToken(const GoogleTokenRequest& request, GoogleAuthValues& auth,
                                          CPluginHandler* handler, const std::atomic<bool>* quit, wxString& strError);

private:
    [[nodiscard]] static uint32_t Exchange(const GoogleTokenRequest& request, GoogleAuthValues& auth, bool bPolling,
                                           CPluginHandler* handler, const std::atomic<bool>* quit);
};

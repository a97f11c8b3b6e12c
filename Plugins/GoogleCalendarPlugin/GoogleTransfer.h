#pragma once
// CGoogleTransfer: one request of a Google source to Google's REST interface: the common
// transfer set-up (https only), the API key and the session suffix in the address, the bearer
// token, a 302 that names a session id answered once more with that id (every later address
// carries it), a gzip reply inflated, and the outcome as a source result code. The address in
// the log shows no key; no token reaches the log. While the log traces transfers (its bit
// 0x10) no compressed reply is asked for, so the trace shows the reply as sent, and a failed
// transfer logs libcurl's own error text ("Curl error: ...") at debug level.
//
// Threads: a source's sync thread or a listing action's thread; the session suffix is shared
// by all of them under a lock.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

#include <wx/buffer.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"

class CPluginHandler;

// The source's own part of a transfer's set-up, as every network source has it: the shared
// cookie file of the settings folder, and the proxy of the application's network settings
// unless this attempt of the sync loop goes without it (CThreadHelper::ConfigureAccount).
struct GoogleConnection
{
    CThreadHelper* helper = nullptr;   // the source's sync thread (started or not); null: neither
    CThreadHelper::CAccount account;
    // Applies it to a transfer (a CURL*).
    void Apply(void* curl) const;
    // The set-up of a source's transfers from its settings.
    static GoogleConnection Of(CThreadHelper* helper, const GoogleSourceSettings& settings);
};

struct GoogleTransferRequest
{
    wxString url;                      // the request's address and query
    wxString query;                    // more of the query, after the key: "&pp=0&..."
    wxString method = "GET";           // GET, POST, PUT, PATCH or DELETE
    std::string body;                  // JSON for POST, PUT and PATCH
    wxString apiKey;                   // sent as "key"; empty: none
    wxString accessToken;              // sent as the bearer token, also when empty
    wxString userAgent;
    bool gzip = false;                 // ask for a compressed reply (not while tracing)
    bool noErrorOnExpiredSession = false;   // a 401 is SOURCE_RESULT_AUTH_REFUSED, silently
    GoogleConnection connection;
};

struct GoogleTransferReply
{
    int transferCode = 0;   // libcurl's
    long status = 0;        // HTTP; 0 when none came
    wxString text;          // the reply body as text (inflated)
    wxMemoryBuffer headers; // the reply's header lines
    CJSONValue items;       // of a 2xx reply (CGoogleRequest::ExtractJsonResults)
    wxString pageToken;     // of a 2xx reply: its "nextPageToken"; empty without one
    CJSONValue defaultReminders;   // of a 2xx reply: its "defaultReminders"; null without
    bool reader = false;    // of a 2xx reply: its "accessRole" allows no changes
    wxString failure;       // for a failure message: "Server returned result: ..." and StripResult
    // A 5xx or a rate limit (429, or 403 for a rate limit of the project or the user): Google is
    // there but cannot serve now.
    bool unavailable = false;
};

class CGoogleTransfer
{
public:
    CGoogleTransfer() = delete;

    // 0 for a 2xx reply that is JSON (for DELETE, any 2xx reply); SOURCE_RESULT_BAD_REPLY for
    // another 2xx reply; SOURCE_RESULT_NO_CONNECTION when the connection could not be had or was
    // lost (IsLostConnection), and when Google cannot serve now (a 5xx or a rate limit): the
    // loop keeps the operation and tries again later;
    // SOURCE_RESULT_AUTH_REFUSED for a 401 when asked; SOURCE_RESULT_FAILED otherwise. quit may
    // be null.
    [[nodiscard]] static uint32_t Perform(const GoogleTransferRequest& request, GoogleTransferReply& reply,
                                          CPluginHandler* handler, const std::atomic<bool>* quit);
    // Whether a transfer that ended with that libcurl code found no connection or lost it: none
    // could be had (proxy or host not found, refused), it stalled, it was cut before the whole
    // reply came, or quit stopped it.
    [[nodiscard]] static bool IsLostConnection(int transferCode);
    // Whether a request that failed so may yet have been carried out by Google: its reply was
    // lost on the way (stalled, cut, stopped by quit) or Google answered with a 5xx.
    [[nodiscard]] static bool MayHaveArrived(const GoogleTransferReply& reply);
    // Whether Google refused the request for now only, as too many came a short while (429, or
    // a 403 whose reason is a rate limit of the project or the user).
    [[nodiscard]] static bool IsRateLimit(const GoogleTransferReply& reply);
    // Whether Google refused to make an item as it holds one of that identity already (409 whose
    // reason is "duplicate": for an event, one of the "iCalUID" sent, also a deleted one).
    [[nodiscard]] static bool IsDuplicate(const GoogleTransferReply& reply);
    // Whether the error object of a failed reply names one of the reasons.
    [[nodiscard]] static bool HasReason(const GoogleTransferReply& reply, std::initializer_list<const char*> reasons);
    // The session id Google named in a 302, "gsessionid=..." (empty before the first).
    [[nodiscard]] static wxString GetSessionId();
    // Test support: forgets the session id.
    static void ResetSessionId();

private:
    static std::mutex c_SessionIdCriticalSection;
    static wxString c_GoogleGSessionId;
};

#pragma once
// COAuth: the pieces of an OAuth 2.0 sign-in that every online source builds the same way:
// the proof key of a consent (a random verifier and its S256 challenge) and token request
// bodies whose every value is form-encoded. Log lines of them go through
// CThreadHelper::ScrubSecrets, which shows every secret as "<REMOVED FROM LOG>".
//
// Threads: any.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <wx/buffer.h>
#include <wx/string.h>

// What the token request's POST gave.
struct OAuthTokenReply
{
    int code = 0;              // libcurl's
    long status = 0;           // HTTP's; 0 when none came
    wxString error;            // the text of the two (CThreadHelper::GetError)
    wxMemoryBuffer body;       // as it came (it may be compressed)
    wxMemoryBuffer headers;    // the reply's header lines
    wxString curlError;        // libcurl's error text, kept only while the log traces transfers
};

class COAuth
{
public:
    COAuth() = delete;

    // A new random verifier: 43 characters of the URL-safe alphabet; empty when the system
    // gave no random bytes.
    [[nodiscard]] static wxString NewVerifier();
    // The S256 challenge of a verifier: its SHA-256 digest in URL-safe base64 without padding.
    [[nodiscard]] static wxString Challenge(const wxString& verifier);

    // name=value pairs joined by "&", each value percent-encoded in UTF-8 (names are ours and
    // sent as they are).
    [[nodiscard]] static std::string FormBody(const std::vector<std::pair<const char*, wxString>>& fields);
    // The value percent-encoded in UTF-8 (letters, digits and "-._~" stay).
    [[nodiscard]] static wxString Escape(const wxString& value);

    // What a consent address carries after its scope and redirect: "&response_type=code", the
    // client, the account as a login hint (its "@" kept) when there is one, and the verifier's
    // S256 challenge.
    [[nodiscard]] static wxString ConsentQueryEnd(const wxString& clientId, const wxString& email,
                                                  const wxString& verifier);

    // The token request: the form body posted to url over https with the user agent, no
    // redirect followed, on a handle that has its thread's set-up (time-outs, quit flag, proxy);
    // the handle is freed. log gets "Requesting access token..." before and the "Result: (code)
    // status text." line after, both at level 4.
    [[nodiscard]] static OAuthTokenReply PostTokenRequest(CURL* curl, const std::string& url, const std::string& agent,
                                                          const std::string& body,
                                                          const std::function<void(int, const wxString&)>& log);
};

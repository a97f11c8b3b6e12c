#pragma once
// COAuth: the pieces of an OAuth 2.0 sign-in that every online source builds the same way:
// the proof key of a consent (a random verifier and its S256 challenge) and token request
// bodies whose every value is form-encoded. Log lines of them go through
// CThreadHelper::ScrubSecrets, which shows every secret as "<REMOVED FROM LOG>".
//
// Threads: any.

#include <utility>
#include <vector>

#include <wx/string.h>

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
};

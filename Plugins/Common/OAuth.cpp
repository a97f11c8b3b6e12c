/*
 * Builds the proof key, the query end and the form bodies of an OAuth sign-in and posts the token
 * request. NewVerifier's text goes through Challenge into ConsentQueryEnd, so the caller must keep
 * the verifier itself: the query carries only its hash. Values pass through Escape before they are
 * joined, and both the random bytes and the digest become text in Base64Url. No state is kept
 * between calls; failures show as empty strings or in the reply's codes.
 */
#include "Plugins/Common/OAuth.h"

#include <sys/random.h>

#include <cerrno>

#include <curl/curl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/Sha256.h"
#include "Plugins/Common/ThreadHelper.h"

namespace
{
const char c_UrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters of 6 bits each; one byte left over gives two characters and
// two give three, with no "=" after them. So 32 bytes give 10 * 4 + 3 = 43 characters. The bytes
// FB FF give the indexes 62, 63 and 60, which is "-_8".
std::string Base64Url(const unsigned char* data, size_t length)
{
    std::string out;
    size_t i = 0;
    for (; i + 2 < length; i += 3)
    {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += c_UrlSafe[(v >> 18) & 63];
        out += c_UrlSafe[(v >> 12) & 63];
        out += c_UrlSafe[(v >> 6) & 63];
        out += c_UrlSafe[v & 63];
    }
    if (i + 1 == length)
    {
        const unsigned v = data[i] << 16;
        out += c_UrlSafe[(v >> 18) & 63];
        out += c_UrlSafe[(v >> 12) & 63];
    }
    else if (i + 2 == length)
    {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += c_UrlSafe[(v >> 18) & 63];
        out += c_UrlSafe[(v >> 12) & 63];
        out += c_UrlSafe[(v >> 6) & 63];
    }
    return out;
}

}   // namespace

wxString COAuth::NewVerifier()
{
    // From the system's random source, as a TLS library takes its own.
    unsigned char bytes[32];
    // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from what
    // is filled.
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return wxString();
        filled += static_cast<size_t>(got);
    }
    return wxString(Base64Url(bytes, sizeof(bytes)));
}

wxString COAuth::Challenge(const wxString& verifier)
{
    // The digest is taken over the verifier's characters, not over the 32 random bytes behind
    // them.
    const std::string bytes(verifier.utf8_str());
    std::array<uint8_t, CSha256::c_DigestBytes> digest{};
    if (!CSha256::Digest(bytes.data(), bytes.size(), digest))
        return wxString();
    return wxString(Base64Url(digest.data(), digest.size()));
}

wxString COAuth::Escape(const wxString& value)
{
    const std::string bytes(value.utf8_str());
    CURL* curl = curl_easy_init();
    if (!curl)
        return wxString();
    char* escaped = curl_easy_escape(curl, bytes.data(), static_cast<int>(bytes.size()));
    wxString result = escaped ? wxString(escaped) : wxString();
    curl_free(escaped);
    curl_easy_cleanup(curl);
    return result;
}

std::string COAuth::FormBody(const std::vector<std::pair<const char*, wxString>>& fields)
{
    std::string body;
    for (const auto& field : fields)
    {
        if (!body.empty())
            body += '&';
        body += field.first;
        body += '=';
        body += std::string(Escape(field.second).utf8_str());
    }
    return body;
}

wxString COAuth::ConsentQueryEnd(const wxString& clientId, const wxString& email, const wxString& verifier)
{
    wxString query = "&response_type=code";
    query += "&client_id=" + Escape(clientId);
    if (!email.IsEmpty())
    {
        wxString hint = Escape(email);
        // Only an escaped "@" is turned back: a literal "%40" in the account was escaped to
        // "%2540" and doesn't match.
        hint.Replace("%40", "@");
        query += "&login_hint=" + hint;
    }
    query += "&code_challenge=" + Challenge(verifier) + "&code_challenge_method=S256";
    return query;
}

OAuthTokenReply COAuth::PostTokenRequest(CURL* curl, const std::string& url, const std::string& agent,
                                         const std::string& body,
                                         const std::function<void(int, const wxString&)>& log)
{
    OAuthTokenReply reply;
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and doesn't copy the body, so body must stay alive until the
    // transfer has ended.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    char errorText[CURL_ERROR_SIZE] = {0};
    if (Toskavelin_GetLogLevel() & 0x10)
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    log(4, "Requesting access token...");
    reply.code = static_cast<int>(curl_easy_perform(curl));
    // The status must be read before the clean-up, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    reply.error = CThreadHelper::GetError(reply.code, reply.status, PROTOCOL_HTTP);
    reply.curlError = CThreadHelper::CurlErrorText(errorText);
    log(4, wxString::Format("Result: (%i) %i %s.", reply.code, static_cast<int>(reply.status), reply.error));
    return reply;
}

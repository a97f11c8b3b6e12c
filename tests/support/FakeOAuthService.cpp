/*
 * Plays the account, token and transport side of an OAuth-protected JSON service for tests, while
 * Dispatch supplies the service itself. Answer runs each request under m_Guard: Dispatch makes the
 * reply, then a lost reply may replace it, a cookie may be added and a hold may delay it, in that
 * order. The setters used by tests take the same lock, but Authorized, IssueAccessToken, TakeFault
 * and RunRoutes do not and rely on their caller holding it. Held replies wait on a second mutex,
 * m_HoldGuard, so waiting needs no m_Guard.
 */
#include "FakeOAuthService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Application/Core/Clock.h"
#include "Gzip.h"

CFakeOAuthService::CFakeOAuthService(const std::string& tokenPath, const CTestCertificates* certificates)
    : m_TokenPath(tokenPath), m_Server(true, certificates)
{
}

CFakeOAuthService::~CFakeOAuthService()
{
    // Wakes the replies still held before the server is taken down; they would otherwise wait for
    // up to 120 seconds, using members of this object.
    ReleaseHeld();
    m_Server.SetResponder(nullptr);
}

// ---- Helpers ------------------------------------------------------------------------------------

std::string CFakeOAuthService::Text(const CJSONValue& value)
{
    return std::string(value.AsText().utf8_str());
}

// Empty parts are kept, so "/a/" split at '/' gives "", "a" and "", and an empty text gives one
// empty part.
std::vector<std::string> CFakeOAuthService::Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        // Without a further separator, find gives npos, which min turns into the end of the text;
        // start then passes the size and the loop ends.
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Decodes once from left to right: "%2525" becomes "%25". A '%' without two hex digits after it is
// copied as it stands, and '+' becomes a space only for a form value.
std::string CFakeOAuthService::Decode(const std::string& text, bool formValue)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
        else
            out += formValue && text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

// The query is split before it is decoded, so an encoded "%26" stays inside its value. "a=1&b"
// gives "a" as "1" and "b" as an empty string; of a repeated name the last value stays.
std::map<std::string, std::string> CFakeOAuthService::Query(const std::string& query)
{
    std::map<std::string, std::string> values;
    for (std::string pair : Split(query, '&'))
    {
        if (pair.empty())
            continue;
        // Must come before Decode, so that a plus sent as "%2B" is not turned into a space.
        std::replace(pair.begin(), pair.end(), '+', ' ');
        const size_t equals = pair.find('=');
        values[Decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : Decode(pair.substr(equals + 1));
    }
    return values;
}

// UTC with milliseconds: a clock at 1500 ms gives "1970-01-01T00:00:01.500Z".
std::string CFakeOAuthService::Now()
{
    const long long ms = CClock::NowMillis();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm fields{};
    gmtime_r(&seconds, &fields);
    char text[80];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string CFakeOAuthService::DateHeader()
{
    // Fixed English names, as the HTTP date format demands whatever the locale.
    static const char* const c_Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const c_Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t now = static_cast<time_t>(CClock::NowSeconds());
    tm fields{};
    gmtime_r(&now, &fields);
    char text[64];
    std::snprintf(text, sizeof(text), "Date: %s, %02d %s %04d %02d:%02d:%02d GMT\r\n", c_Days[fields.tm_wday],
                  fields.tm_mday, c_Months[fields.tm_mon], fields.tm_year + 1900, fields.tm_hour, fields.tm_min,
                  fields.tm_sec);
    return text;
}

CFakeOAuthService::Reply CFakeOAuthService::JsonReply(const Request& request, int status, const CJSONValue& body)
{
    std::string headers = "Content-Type: application/json; charset=UTF-8\r\n" + DateHeader();
    std::string text = body.Write();
    std::string accepted = request.Header("Accept-Encoding");
    // The body is compressed only for a client that offers gzip, and the header is added along
    // with it so that the two agree.
    if (accepted.find("gzip") != std::string::npos)
    {
        text = Gzip(text);
        headers += "Content-Encoding: gzip\r\n";
    }
    return CScriptedHttpServer::Answer(status, text, headers);
}

// ---- The account --------------------------------------------------------------------------------

void CFakeOAuthService::SetAccessToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_AccessToken = token;
}

std::string CFakeOAuthService::AccessToken()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_AccessToken;
}

// An empty token matches no request, so Authorized refuses everything until a new one is set or
// issued.
void CFakeOAuthService::ExpireAccessToken()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_AccessToken.clear();
}

void CFakeOAuthService::SetRefreshToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_RefreshToken = token;
}

void CFakeOAuthService::SetAuthCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_AuthCode = code;
}

void CFakeOAuthService::SetCookie(const std::string& cookie)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Cookie = cookie;
}

std::vector<std::string> CFakeOAuthService::IssuedTokens()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Issued;
}

// Numbered by the tokens issued so far: the first is "fake-access-1". It replaces the current
// token, so the earlier one stops working at once. Tokens set with SetAccessToken are not recorded
// in m_Issued. The caller must hold m_Guard.
const std::string& CFakeOAuthService::IssueAccessToken()
{
    m_AccessToken = "fake-access-" + std::to_string(m_Issued.size() + 1);
    m_Issued.push_back(m_AccessToken);
    return m_AccessToken;
}

bool CFakeOAuthService::Authorized(const Request& request) const
{
    return !m_AccessToken.empty() && request.Header("Authorization") == "Bearer " + m_AccessToken;
}

// ---- Faults, requests and routes ----------------------------------------------------------------

void CFakeOAuthService::Fail(const std::string& method, const std::string& path, const Reply& reply, int count)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Faults.push_back(Fault{method, path, reply, count});
}

void CFakeOAuthService::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Faults.clear();
}

void CFakeOAuthService::LoseReply(const std::string& method, const std::string& path, const Reply& lost, int count)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Lost.push_back({method, path, lost, count});
}

void CFakeOAuthService::HoldReply(const std::string& method, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Holds.emplace_back(method, path);
}

int CFakeOAuthService::HeldReplies()
{
    std::lock_guard<std::mutex> lock(m_HoldGuard);
    return m_Held;
}

// Also drops holds that no request has met yet. The two locks are taken one after the other here,
// whereas Answer takes m_HoldGuard inside m_Guard; never nest them the other way round.
void CFakeOAuthService::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        m_Holds.clear();
    }
    std::lock_guard<std::mutex> lock(m_HoldGuard);
    ++m_Releases;
    m_Released.notify_all();
}

std::vector<CFakeOAuthService::Request> CFakeOAuthService::Requests(const std::string& method,
                                                                    const std::string& path)
{
    std::vector<Request> matching;
    for (const Request& request : m_Server.Requests())
        if (request.method == method && Decode(request.path) == path)
            matching.push_back(request);
    return matching;
}

void CFakeOAuthService::AddRoute(const std::string& prefix, Route route)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Routes.emplace_back(prefix, std::move(route));
}

// The first matching fault in the order added wins. An empty method matches any method; an empty
// path matches any path but the token endpoint, which must be named to fail. A count of 2 fails
// two requests, after which the fault is erased.
bool CFakeOAuthService::TakeFault(const Request& request, const std::string& path, Reply& reply)
{
    for (auto fault = m_Faults.begin(); fault != m_Faults.end(); ++fault)
        if ((fault->method.empty() || fault->method == request.method) &&
            (fault->path == path || (fault->path.empty() && path != m_TokenPath)))
        {
            reply = fault->reply;
            if (--fault->count <= 0)
                m_Faults.erase(fault);
            return true;
        }
    return false;
}

// Handlers whose prefix starts the path are asked in the order added; one that returns false
// passes the request on, and its answer is dropped.
bool CFakeOAuthService::RunRoutes(const Request& request, const std::string& path, Reply& reply)
{
    for (auto& route : m_Routes)
    {
        Reply answer;
        if (path.rfind(route.first, 0) == 0 && route.second(request, path, answer))
        {
            reply = answer;
            return true;
        }
    }
    return false;
}

// ---- Answers ------------------------------------------------------------------------------------

CFakeOAuthService::Reply CFakeOAuthService::Answer(const Request& request)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Runs before lost replies are looked up, so the request has taken its effect even though the
    // client gets another reply.
    Reply reply = Dispatch(request);
    const std::string path = Decode(request.path);
    for (auto lost = m_Lost.begin(); lost != m_Lost.end(); ++lost)
        if (lost->method == request.method && lost->path == path)
        {
            reply = lost->reply;
            if (--lost->count <= 0)
                m_Lost.erase(lost);
            break;
        }
    if (!m_Cookie.empty() && reply.kind == Reply::ANSWER)
        reply.text.insert(reply.text.find("\r\n") + 2, "Set-Cookie: " + m_Cookie + "\r\n");
    for (auto hold = m_Holds.begin(); hold != m_Holds.end(); ++hold)
        if (hold->first == request.method && hold->second == path)
        {
            // A hold serves one request, so holding two needs two HoldReply calls.
            m_Holds.erase(hold);
            // Counted as held at once, so a test that sees the count knows the request was done.
            std::unique_lock<std::mutex> held(m_HoldGuard);
            ++m_Held;
            // Taken under the same lock as the count, so a release that comes before the wait
            // starts still changes m_Releases and is not missed.
            const long long releases = m_Releases;
            held.unlock();
            reply.before = [this, releases] {
                std::unique_lock<std::mutex> waiting(m_HoldGuard);
                // Comparing the counter also guards against spurious wakeups; the time limit keeps
                // a forgotten release from blocking a server thread forever.
                m_Released.wait_for(waiting, std::chrono::seconds(120), [&] { return m_Releases != releases; });
                --m_Held;
            };
            break;
        }
    return reply;
}

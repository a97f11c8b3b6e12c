/*
 * Plays a small Remember The Milk REST service for tests, keeping lists, task series, tokens and
 * timelines in memory. The server hands a request to Answer, which parses and records it, applies
 * a planned fault, checks key and signature, and passes it to Dispatch, which in turn leaves
 * changes of tasks to TaskCall. The test prepares and inspects the same state through the public
 * methods, so both sides take m_Guard, while the helpers that read or change this state expect it
 * to be held already. A client has to follow the service's order: frob, token, timeline, then
 * changes. Deleted series stay stored with a mark, so that a later incremental fetch can report
 * them.
 */
#include "FakeRememberTheMilk.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include <openssl/evp.h>

#include "Application/Core/Clock.h"
#include "FakeOAuthService.h"

namespace
{
// Query and form values: '+' is a space.
std::string Decode(const std::string& text)
{
    return CFakeOAuthService::Decode(text, true);
}

// Makes text fit for XML content and for attributes in double quotes. It works in a single pass
// over the input, so an ampersand it has written itself is not escaped again: a&b becomes a&amp;b.
// The single quote is left alone, since the replies put variable text only in double-quoted
// attributes or in element content.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A missing parameter and an empty one both give an empty string; a caller that must tell them
// apart asks the map with count, as Answer does for api_sig.
std::string Get(const std::map<std::string, std::string>& params, const std::string& name)
{
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

// The rule of a repeat phrase of the kinds the client sends; empty for any other.
std::string RuleOf(const std::string& phrase)
{
    // Example: "Every 2 weeks for 5" is cut at " for " into the suffix ";COUNT=5" and the rest
    // "Every 2 weeks", which gives FREQ=WEEKLY;INTERVAL=2;COUNT=5. "Every Monday and Friday" has
    // no number and gives FREQ=WEEKLY;BYDAY=MO,FR.
    std::string rule;
    std::string rest = phrase;
    std::string suffix;
    const size_t times = rest.find(" for ");
    if (times != std::string::npos)
    {
        // The 5 skips the length of " for ". std::stoi throws when no number follows, so the
        // phrase must end in a count if it contains " for ".
        suffix = ";COUNT=" + std::to_string(std::stoi(rest.substr(times + 5)));
        rest = rest.substr(0, times);
    }
    int n = 0;
    char unit[32] = {0};
    // Both fields must be read for this branch; a weekday after "Every " fails at %d and goes on
    // to the list of days. The width 31 leaves room in unit for the closing zero.
    if (sscanf(rest.c_str(), "Every %d %31s", &n, unit) == 2)
    {
        const std::string kind = unit;
        // Only the start of the unit is compared, so "day" and "days" are the same. A unit not
        // listed leaves freq null and the rule empty.
        const char* freq = kind.rfind("day", 0) == 0 ? "DAILY" : kind.rfind("week", 0) == 0 ? "WEEKLY"
                           : kind.rfind("year", 0) == 0                                     ? "YEARLY"
                                                                                            : nullptr;
        if (freq)
            rule = std::string("FREQ=") + freq + (n > 1 ? ";INTERVAL=" + std::to_string(n) : "");
    }
    else if (rest.rfind("Every ", 0) == 0)
    {
        static const std::pair<const char*, const char*> c_Days[] = {{"Monday", "MO"},   {"Tuesday", "TU"},
                                                                      {"Wednesday", "WE"}, {"Thursday", "TH"},
                                                                      {"Friday", "FR"},  {"Saturday", "SA"},
                                                                      {"Sunday", "SU"}};
        // Words that are no day name, such as "and", are passed over. A day must stand as a word
        // of its own: "Monday," with a comma attached does not match. The days keep the order of
        // the phrase.
        std::istringstream words(rest.substr(6));
        std::string word, days;
        while (words >> word)
            for (const auto& day : c_Days)
                if (word == day.first)
                    days += (days.empty() ? "" : ",") + std::string(day.second);
        if (!days.empty())
            rule = "FREQ=WEEKLY;BYDAY=" + days;
    }
    // A count alone is no rule, so the suffix is dropped when the phrase was not understood.
    return rule.empty() ? rule : rule + suffix;
}
}   // namespace

// Gives two lowercase hex digits a byte, the high half first, so an MD5 digest of 16 bytes becomes
// 32 characters. Signatures are compared as text, so the case of the digits matters.
std::string CFakeRememberTheMilk::Md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static const char* const c_Hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i)
    {
        text += c_Hex[digest[i] >> 4];
        text += c_Hex[digest[i] & 15];
    }
    return text;
}

// Joins the secret with each name and value, without separators, and hashes the result: with
// secret S and the parameters b=2 and a=1 the text is Sa1b2. api_sig is left out, so the
// parameters can be passed just as they were received, signature included. The values must be
// decoded ones.
std::string CFakeRememberTheMilk::Signature(const std::map<std::string, std::string>& params, const std::string& secret)
{
    std::string text = secret;
    for (const auto& entry : params)   // std::map: ascending byte order
        if (entry.first != "api_sig")
            text += entry.first + entry.second;
    return Md5Hex(text);
}

CFakeRememberTheMilk::CFakeRememberTheMilk(const std::string& apiKey, const std::string& secret)
    : m_ApiKey(apiKey), m_Secret(secret), m_Server(true)
{
    // Set in the body, when all members have been built, because Answer uses them as soon as a
    // request comes in.
    m_Server.SetResponder([this](const CScriptedHttpServer::Request& request) { return Answer(request); });
}

CFakeRememberTheMilk::~CFakeRememberTheMilk()
{
    // The responder holds this, so it is taken away before the members are destroyed.
    m_Server.SetResponder(nullptr);
}

// The program's clock moved by m_Skew seconds, in UTC. The fixed width makes the order of two such
// texts the order of their times, which TasksXml relies on for last_sync. It takes no lock, as its
// callers hold m_Guard, which cannot be locked twice by one thread.
std::string CFakeRememberTheMilk::Now() const
{
    const time_t seconds = static_cast<time_t>(CClock::NowMillis() / 1000 + m_Skew);
    struct tm utc = {};
    gmtime_r(&seconds, &utc);
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Wraps inner, which must already be escaped XML, in a successful reply. The Date header comes
// from m_ReplyDate, which Answer sets for the call, and not from a new look at the clock; so it
// agrees with the replyDate recorded in that call.
CFakeRememberTheMilk::Reply CFakeRememberTheMilk::Ok(const std::string& inner)
{
    // The names are spelled out because an HTTP date needs the English ones, while those of
    // strftime follow the locale.
    static const char* const c_Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const c_Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t date = static_cast<time_t>(m_ReplyDate);
    struct tm fields = {};
    gmtime_r(&date, &fields);
    char header[64];
    snprintf(header, sizeof(header), "Date: %s, %02d %s %04d %02d:%02d:%02d GMT\r\n", c_Days[fields.tm_wday],
             fields.tm_mday, c_Months[fields.tm_mon], fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return CScriptedHttpServer::Answer(200, "<?xml version='1.0' encoding='UTF-8'?><rsp stat=\"ok\">" + inner + "</rsp>",
                                       std::string("Content-Type: text/xml; charset=utf-8\r\n") + header);
}

// Moves the service's time against the program's clock: later time stamps and Date headers shift
// by this many seconds, forward if positive. Stamps already stored stay as they are.
void CFakeRememberTheMilk::SetClockSkew(long long seconds)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Skew = seconds;
}

// The moment at which a local day begins, written in UTC: in a zone two hours ahead of UTC,
// 2024-03-05 gives 2024-03-04T22:00:00Z. The day must have the form YYYY-MM-DD, as the parts are
// cut out by position and std::stoi throws on text that is no number.
std::string CFakeRememberTheMilk::DayInUtc(const std::string& day)
{
    struct tm local = {};
    local.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    local.tm_mday = std::stoi(day.substr(8, 2));
    // Lets mktime find out whether summer time holds on that day; a fixed 0 would put summer days
    // an hour off.
    local.tm_isdst = -1;
    const time_t midnight = mktime(&local);
    struct tm utc = {};
    gmtime_r(&midnight, &utc);
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The HTTP status is 200 here too: the failure stands only in the body, as stat="fail" with a
// code, so a client has to read the XML to notice it. The message is escaped, which the quotes
// around a method's name need.
CFakeRememberTheMilk::Reply CFakeRememberTheMilk::Refusal(const std::string& code, const std::string& message)
{
    return CScriptedHttpServer::Answer(200, "<?xml version='1.0' encoding='UTF-8'?><rsp stat=\"fail\"><err code=\"" + code +
                                                "\" msg=\"" + Escape(message) + "\"/></rsp>",
                                       "Content-Type: text/xml; charset=utf-8\r\n");
}

// One counter serves frobs, timelines, transactions, series, tasks and notes, so an id of one kind
// never equals that of another. With m_Made at 4 the next id is 1005. Call it with m_Guard held.
std::string CFakeRememberTheMilk::NewId()
{
    return std::to_string(1000 + ++m_Made);
}

// ---- The test's side -----------------------------------------------------------------------

void CFakeRememberTheMilk::AddToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Tokens.push_back(token);
}

void CFakeRememberTheMilk::RevokeToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Removes every copy of the token, since getToken adds one each time it grants it. Later calls
    // with it are refused with code 98.
    m_Tokens.erase(std::remove(m_Tokens.begin(), m_Tokens.end(), token), m_Tokens.end());
}

void CFakeRememberTheMilk::Authorise(const std::string& frob, const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Stands for the user's consent on the web page. It serves one rtm.auth.getToken, which
    // removes the entry; a second consent for the same frob before that replaces the token.
    m_Authorised[frob] = token;
}

void CFakeRememberTheMilk::AuthoriseAll(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Takes effect when a frob is made, so frobs handed out earlier are not covered. An empty
    // token switches it off.
    m_AuthoriseAll = token;
}

std::vector<std::string> CFakeRememberTheMilk::Frobs()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Frobs;
}

// Checks the address a client would open in the browser: the right page, exactly four parameters
// and a signature that fits the other three. An extra parameter fails the check even when it is
// signed.
bool CFakeRememberTheMilk::IsAuthorisationUrl(const std::string& url, const std::string& frob)
{
    const std::string page = Url() + "/services/auth/?";
    if (url.rfind(page, 0) != 0)
        return false;
    std::map<std::string, std::string> params;
    std::istringstream pairs(url.substr(page.size()));
    std::string pair;
    while (std::getline(pairs, pair, '&'))
        params[Decode(pair.substr(0, pair.find('=')))] = Decode(pair.substr(pair.find('=') + 1));
    return params.size() == 4 && Get(params, "api_key") == m_ApiKey && Get(params, "frob") == frob &&
           Get(params, "perms") == "delete" && Get(params, "api_sig") == Signature(params, m_Secret);
}

void CFakeRememberTheMilk::AddList(const std::string& id, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // The order counts: it gives the position in the reply, and the first list takes the new tasks
    // that name none.
    m_Lists.emplace_back(id, name);
}

std::string CFakeRememberTheMilk::AddSeries(const std::string& listId, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Series series;
    // Series and task get separate ids, the series first, for example 1001 and 1002. The list is
    // not checked here; a series whose list was never added does not show up in rtm.tasks.getList,
    // which goes by the lists.
    series.id = NewId();
    series.listId = listId;
    series.name = name;
    series.created = series.modified = Now();
    Task task;
    task.id = NewId();
    series.tasks.push_back(task);
    m_Series.push_back(series);
    return series.id;
}

void CFakeRememberTheMilk::ChangeSeries(const std::string& seriesId, const std::function<void(Series&)>& change)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    for (Series& series : m_Series)
        if (series.id == seriesId)
        {
            // The callback runs with m_Guard held, so it must not call methods of the fake that
            // lock it, or the thread blocks itself. The modified stamp is set afterwards and
            // overwrites whatever the callback put there; it is what makes an incremental fetch
            // see the change.
            change(series);
            series.modified = Now();
        }
}

void CFakeRememberTheMilk::DeleteSeries(const std::string& seriesId)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    for (Series& series : m_Series)
        if (series.id == seriesId && !series.deleted)
        {
            // The series is only marked, as TasksXml still has to report it to clients that ask
            // with last_sync. The first task carries the time of deletion, so a series must have
            // at least one. A second call changes nothing and keeps the first time.
            series.deleted = true;
            series.modified = series.tasks[0].deleted = Now();
        }
}

// An empty listId takes the series of all lists. The results are copies, so the test can read them
// while the server goes on.
std::vector<CFakeRememberTheMilk::Series> CFakeRememberTheMilk::SeriesOf(const std::string& listId, bool deleted)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    std::vector<Series> found;
    for (const Series& series : m_Series)
        if ((listId.empty() || series.listId == listId) && (deleted || !series.deleted))
            found.push_back(series);
    return found;
}

// Finds deleted series as well, so a test can look at the mark. When nothing is found, the
// caller's series is left as it was.
bool CFakeRememberTheMilk::FindSeries(const std::string& seriesId, Series& series)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    for (const Series& candidate : m_Series)
        if (candidate.id == seriesId)
        {
            series = candidate;
            return true;
        }
    return false;
}

void CFakeRememberTheMilk::Fail(const std::string& method, const Reply& reply, int count)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Matching faults are used in the order they were added, each until its count runs out. An
    // empty method matches any call. The count goes down after the reply is taken, so even a count
    // of 0 answers once.
    m_Faults.push_back({method, reply, count});
}

void CFakeRememberTheMilk::LoseReply(const std::string& method, const Reply& reply, int count)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Unlike a fault, this leaves the call to be carried out and replaces only its reply, so a
    // client that tries again meets a change already made. The method must be named exactly; an
    // empty one is no wildcard here.
    m_Lost.push_back({method, reply, count});
}

std::vector<CFakeRememberTheMilk::Call> CFakeRememberTheMilk::Calls()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Calls;
}

// Leaves out the first from calls: a test notes how many there were, acts, and then asks for those
// that came after. A from beyond the end gives an empty result.
std::vector<std::string> CFakeRememberTheMilk::Methods(size_t from)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    std::vector<std::string> methods;
    for (size_t i = from; i < m_Calls.size(); ++i)
        methods.push_back(m_Calls[i].method);
    return methods;
}

// ---- The service's side --------------------------------------------------------------------

CFakeRememberTheMilk::Reply CFakeRememberTheMilk::Answer(const CScriptedHttpServer::Request& request)
{
    // Requests elsewhere are answered at once and not recorded among the calls.
    if (request.path != "/services/rest/" || request.method != "GET")
        return CScriptedHttpServer::Answer(404, "not here");
    Call call;
    call.clock = CClock::NowMillis();
    std::istringstream pairs(request.query);
    std::string pair;
    while (std::getline(pairs, pair, '&'))
    {
        const size_t equals = pair.find('=');
        // Without the test for npos, equals + 1 would wrap round to 0 and give a name without '='
        // itself as its value. A name sent twice keeps its last value.
        call.params[Decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : Decode(pair.substr(equals + 1));
    }
    call.method = Get(call.params, "method");
    // A call without api_sig is never signed right, because an empty text cannot equal 32 digits.
    call.signedRight = Get(call.params, "api_sig") == Signature(call.params, m_Secret);

    std::lock_guard<std::mutex> lock(m_Guard);
    // Whole seconds of the clock value already stored in the call, plus the skew; Ok reads it for
    // the header. It is shared by all calls, so it must be set and used under one hold of m_Guard.
    m_ReplyDate = call.clock / 1000 + m_Skew;
    call.replyDate = m_ReplyDate;
    // Recorded before faults and checks, so the test also sees calls that were failed or refused.
    m_Calls.push_back(call);
    for (auto it = m_Faults.begin(); it != m_Faults.end(); ++it)
        if (it->method.empty() || it->method == call.method)
        {
            // Copied first, because the erase below destroys the entry it comes from. Faults come
            // before the checks of key and signature, so they also answer calls that would be
            // refused.
            const Reply reply = it->reply;
            if (--it->count <= 0)
                m_Faults.erase(it);
            return reply;
        }
    if (Get(call.params, "api_key") != m_ApiKey)
        return Refusal("100", "Invalid API Key");
    if (!call.signedRight)
        return Refusal(call.params.count("api_sig") ? "96" : "97", call.params.count("api_sig") ? "Invalid signature"
                                                                                              : "Missing signature");
    // The call takes effect here, before a lost reply can replace the answer. Calls refused above
    // for key or signature do not use up an entry of m_Lost.
    Reply reply = Dispatch(call);
    for (auto it = m_Lost.begin(); it != m_Lost.end(); ++it)
        if (it->method == call.method)
        {
            reply = it->reply;
            if (--it->count <= 0)
                m_Lost.erase(it);
            break;
        }
    return reply;
}

// The order of the branches is the service's rule of access: getFrob and getToken work without a
// token, everything after them needs a known one, and changes of tasks also need a timeline.
CFakeRememberTheMilk::Reply CFakeRememberTheMilk::Dispatch(const Call& call)
{
    const std::string& method = call.method;
    const auto& params = call.params;
    auto auth = [](const std::string& token) {
        return "<auth><token>" + token + "</token><perms>delete</perms><user id=\"1\" username=\"ann\" "
               "fullname=\"Ann\"/></auth>";
    };
    if (method == "rtm.auth.getFrob")
    {
        const std::string frob = "frob" + NewId();
        m_Frobs.push_back(frob);
        if (!m_AuthoriseAll.empty())
            m_Authorised[frob] = m_AuthoriseAll;
        return Ok("<frob>" + frob + "</frob>");
    }
    if (method == "rtm.auth.getToken")
    {
        const auto found = m_Authorised.find(Get(params, "frob"));
        if (found == m_Authorised.end())
            return Refusal("101", "Invalid frob - did you authenticate?");
        const std::string token = found->second;
        // A frob can be exchanged once; a second try with it gets code 101.
        m_Authorised.erase(found);
        m_Tokens.push_back(token);
        return Ok(auth(token));
    }
    const std::string token = Get(params, "auth_token");
    // An empty token is refused even if it was added to the list, so a call without auth_token
    // cannot pass.
    if (std::find(m_Tokens.begin(), m_Tokens.end(), token) == m_Tokens.end() || token.empty())
        return Refusal("98", "Login failed / Invalid auth token");
    if (method == "rtm.auth.checkToken")
        return Ok(auth(token));
    if (method == "rtm.lists.getList")
        return Ok(ListsXml());
    if (method == "rtm.timelines.create")
    {
        m_Timelines.push_back(NewId());
        return Ok("<timeline>" + m_Timelines.back() + "</timeline>");
    }
    // Shares the prefix of the changing methods but needs no timeline, so it has to be tested
    // before them.
    if (method == "rtm.tasks.getList")
        return Ok(TasksXml(call));
    if (method.rfind("rtm.tasks.", 0) == 0)
    {
        if (std::find(m_Timelines.begin(), m_Timelines.end(), Get(params, "timeline")) == m_Timelines.end())
            return Refusal("300", "Timeline invalid or not provided");
        return TaskCall(call);
    }
    return Refusal("112", "Method \"" + method + "\" not found");
}

std::string CFakeRememberTheMilk::ListsXml()
{
    std::string xml = "<lists>";
    for (size_t i = 0; i < m_Lists.size(); ++i)
        xml += "<list id=\"" + m_Lists[i].first + "\" name=\"" + Escape(m_Lists[i].second) +
               "\" deleted=\"0\" locked=\"0\" archived=\"0\" position=\"" + std::to_string(i) + "\" smart=\"0\"/>";
    return xml + "</lists>";
}

// Texts such as names, tags and notes are escaped; ids and time stamps are put in as they are.
// Notes keep no times of their own and show those of the series. The rrule element is left out
// when there is no rule.
std::string CFakeRememberTheMilk::SeriesXml(const Series& series)
{
    std::string xml = "<taskseries id=\"" + series.id + "\" created=\"" + series.created + "\" modified=\"" +
                      series.modified + "\" name=\"" + Escape(series.name) + "\" source=\"api\" url=\"" +
                      Escape(series.url) + "\" location_id=\"\"><tags>";
    for (const std::string& tag : series.tags)
        xml += "<tag>" + Escape(tag) + "</tag>";
    xml += "</tags><participants/><notes>";
    for (const Note& note : series.notes)
        xml += "<note id=\"" + note.id + "\" created=\"" + series.created + "\" modified=\"" + series.modified +
               "\" title=\"" + Escape(note.title) + "\">" + Escape(note.text) + "</note>";
    xml += "</notes>";
    if (!series.rrule.empty())
        xml += "<rrule every=\"1\">" + series.rrule + "</rrule>";
    for (const Task& task : series.tasks)
        xml += "<task id=\"" + task.id + "\" due=\"" + task.due + "\" has_due_time=\"" + task.hasDueTime +
               "\" added=\"" + series.created + "\" completed=\"" + task.completed + "\" deleted=\"" + task.deleted +
               "\" priority=\"" + task.priority + "\" postponed=\"0\" estimate=\"\"/>";
    return xml + "</taskseries>";
}

// Without last_sync it lists the series that are not deleted. With it, only those modified since
// then are listed, and deleted ones appear as short entries in a deleted block. Lists with nothing
// to report are left out.
std::string CFakeRememberTheMilk::TasksXml(const Call& call)
{
    const std::string listId = Get(call.params, "list_id");
    const std::string since = Get(call.params, "last_sync");
    const bool incomplete = Get(call.params, "filter") == "status:incomplete";
    std::string xml = "<tasks rev=\"r" + std::to_string(m_Made) + "\">";
    for (const auto& list : m_Lists)
    {
        if (!listId.empty() && list.first != listId)
            continue;
        std::string live, gone;
        for (const Series& series : m_Series)
        {
            // Compares times as text, which works because both have the form that Now writes. A
            // series changed in the very second of last_sync is sent again rather than missed.
            if (series.listId != list.first || (!since.empty() && series.modified < since))
                continue;
            // Handled before the filter for incomplete tasks, so a client that asks only for those
            // still learns of deletions.
            if (series.deleted)
            {
                if (!since.empty())
                    gone += "<taskseries id=\"" + series.id + "\"><task id=\"" + series.tasks[0].id + "\" deleted=\"" +
                            series.tasks[0].deleted + "\"/></taskseries>";
                continue;
            }
            // A series is open while at least one of its tasks is neither completed nor deleted.
            // Other values of filter have no effect.
            const bool open = std::any_of(series.tasks.begin(), series.tasks.end(),
                                          [](const Task& task) { return task.completed.empty() && task.deleted.empty(); });
            if (incomplete && !open)
                continue;
            live += SeriesXml(series);
        }
        if (!live.empty() || !gone.empty())
            xml += "<list id=\"" + list.first + "\">" + live + (gone.empty() ? "" : "<deleted>" + gone + "</deleted>") +
                   "</list>";
    }
    return xml + "</tasks>";
}

// All three ids must belong together, and a deleted series counts as not found. The pointer leads
// into m_Series, so use it only while m_Guard is held.
CFakeRememberTheMilk::Series* CFakeRememberTheMilk::Find(const std::string& listId, const std::string& seriesId,
                                                         const std::string& taskId)
{
    for (Series& series : m_Series)
        if (series.id == seriesId && series.listId == listId && !series.deleted)
            for (const Task& task : series.tasks)
                if (task.id == taskId)
                    return &series;
    return nullptr;
}

CFakeRememberTheMilk::Reply CFakeRememberTheMilk::TaskCall(const Call& call)
{
    const std::string& method = call.method;
    const auto& params = call.params;
    // Made before the parameters are checked, so a refused call uses up an id too. For an add that
    // follows id 1001, the transaction is 1002, the series 1003 and its task 1004.
    const std::string transaction = "<transaction id=\"" + NewId() + "\" undoable=\"0\"/>";
    if (method == "rtm.tasks.add")
    {
        std::string listId = Get(params, "list_id");
        if (listId.empty() && !m_Lists.empty())
            listId = m_Lists.front().first;   // the default list
        // Also refuses an add while there are no lists at all, since the id is then still empty or
        // unknown.
        if (std::none_of(m_Lists.begin(), m_Lists.end(), [&](const auto& list) { return list.first == listId; }))
            return Refusal("3000", "List ID invalid or not provided");
        Series series;
        series.id = NewId();
        series.listId = listId;
        series.name = Get(params, "name");
        series.created = series.modified = Now();
        Task task;
        task.id = NewId();
        series.tasks.push_back(task);
        m_Series.push_back(series);
        return Ok(transaction + "<list id=\"" + listId + "\">" + SeriesXml(series) + "</list>");
    }
    if (method == "rtm.tasks.notes.edit" || method == "rtm.tasks.notes.delete")
    {
        // These two methods are looked up by note_id alone, across all lists, so they must come
        // before the search that demands list, series and task ids.
        for (Series& series : m_Series)
            for (auto note = series.notes.begin(); note != series.notes.end(); ++note)
                if (note->id == Get(params, "note_id") && !series.deleted)
                {
                    series.modified = Now();
                    if (method == "rtm.tasks.notes.delete")
                    {
                        // The erase ends the life of the iterator and of the note, so the method
                        // returns straight away and the loop does not go on.
                        series.notes.erase(note);
                        return Ok(transaction);
                    }
                    note->title = Get(params, "note_title");
                    note->text = Get(params, "note_text");
                    return Ok(transaction + "<note id=\"" + note->id + "\" title=\"" + Escape(note->title) + "\">" +
                              Escape(note->text) + "</note>");
                }
        return Refusal("350", "Note ID invalid or not provided");
    }
    Series* series = Find(Get(params, "list_id"), Get(params, "taskseries_id"), Get(params, "task_id"));
    if (!series)
        return Refusal("340", "taskseries_id/task_id invalid or not provided");
    // Find has matched this task_id, so the loop always sets the pointer.
    Task* task = nullptr;
    for (Task& candidate : series->tasks)
        if (candidate.id == Get(params, "task_id"))
            task = &candidate;
    // Set once for the changes below; without it a fetch with last_sync would not show them.
    series->modified = Now();
    if (method == "rtm.tasks.notes.add")
    {
        series->notes.push_back({NewId(), Get(params, "note_title"), Get(params, "note_text")});
        const Note& note = series->notes.back();
        return Ok(transaction + "<note id=\"" + note.id + "\" title=\"" + Escape(note.title) + "\">" +
                  Escape(note.text) + "</note>");
    }
    if (method == "rtm.tasks.setName")
        series->name = Get(params, "name");
    else if (method == "rtm.tasks.setDueDate")
    {
        const std::string due = Get(params, "due");
        // Without a date the flag is 0 whatever the client sent, and the empty due clears the old
        // one.
        task->hasDueTime = due.empty() ? "0" : Get(params, "has_due_time");
        // Ten characters are a bare day, such as 2024-03-05, and are turned into the UTC time of
        // local midnight. Anything else is stored as sent.
        task->due = due.size() == 10 ? DayInUtc(due) : due;
    }
    else if (method == "rtm.tasks.setPriority")
    {
        const std::string priority = Get(params, "priority");
        // Anything but 1, 2 or 3 means no priority: 4 or an empty value becomes N.
        task->priority = priority == "1" || priority == "2" || priority == "3" ? priority : "N";
    }
    else if (method == "rtm.tasks.setRecurrence")
        series->rrule = RuleOf(Get(params, "repeat"));
    else if (method == "rtm.tasks.setTags")
    {
        // The tags sent replace the old ones as a whole, so an empty value clears them. Empty
        // parts are skipped: "a,,b" gives a and b. Spaces are kept.
        series->tags.clear();
        std::istringstream tags(Get(params, "tags"));
        std::string tag;
        while (std::getline(tags, tag, ','))
            if (!tag.empty())
                series->tags.push_back(tag);
    }
    else if (method == "rtm.tasks.setURL")
        series->url = Get(params, "url");
    else if (method == "rtm.tasks.complete")
        task->completed = Now();
    else if (method == "rtm.tasks.uncomplete")
        task->completed.clear();
    else if (method == "rtm.tasks.delete")
    {
        // Series and task are both marked: the first hides the series from Find and from full
        // fetches, the second gives the time that is reported. The reply is the short form, not
        // the whole series.
        series->deleted = true;
        task->deleted = Now();
        return Ok(transaction + "<list id=\"" + series->listId + "\"><taskseries id=\"" + series->id + "\"><task id=\"" +
                  task->id + "\" deleted=\"" + task->deleted + "\"/></taskseries></list>");
    }
    else
        return Refusal("112", "Method \"" + method + "\" not found");
    return Ok(transaction + "<list id=\"" + series->listId + "\">" + SeriesXml(*series) + "</list>");
}

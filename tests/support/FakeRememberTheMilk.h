#pragma once
// CFakeRememberTheMilk: a fake Remember The Milk REST service of the tests' own, with state: an
// account's lists and their task series, which the calls change and the tests read back. It
// answers over HTTPS on 127.0.0.1 (a CScriptedHttpServer with certificates made for it) at
// "/services/rest/" with the service's XML replies:
//   rtm.auth.checkToken, rtm.auth.getFrob, rtm.auth.getToken   the desktop authorisation: a
//        frob becomes a token once the test authorised it (Authorise), as the user does in the
//        browser; a token the fake does not know is error 98
//   rtm.lists.getList                                           the lists in the order made
//   rtm.timelines.create                                        a new timeline
//   rtm.tasks.getList (list_id, filter "status:incomplete", last_sync)   the series of a list
//        or of all, those changed since last_sync (deleted ones in a "deleted" element) when
//        it is given, only those with an open task with the filter
//   rtm.tasks.add, setName, setDueDate, setPriority, setRecurrence, setTags, setURL, complete,
//        uncomplete, delete, notes.add, notes.edit, notes.delete   as the service does them
//        (a due day is the local midnight, kept in UTC; a repeat phrase becomes its rule)
//
// The rules: every call carries the API key and a signature made with the shared secret (else
// error 96 or 97); every call but the three of the authorisation carries a token the fake
// handed out (else 98); the write calls carry a timeline the fake made (else 300) and the ids
// of a task there (else 340). Every change stamps the series' "modified" with the program's
// clock (CClock, moved by the clock skew as the Date header is). Refused calls change nothing.
//
// Faults: Fail answers the next calls of a method with the reply given (a "fail" reply, a 503,
// the unavailable page, a stall); LoseReply carries them out and then answers so; Stop refuses
// connections until Start.
//
// Threads: the server answers on threads of its own; every member may be called by the test
// while it runs.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptedHttpServer.h"

class CFakeRememberTheMilk
{
public:
    typedef CScriptedHttpServer::Reply Reply;

    struct Note
    {
        std::string id, title, text;
    };
    struct Task
    {
        std::string id, due, hasDueTime = "0", completed, deleted, priority = "N";
    };
    struct Series
    {
        std::string id, listId, name, url, created, modified, rrule;
        std::vector<std::string> tags;
        std::vector<Note> notes;
        std::vector<Task> tasks;
        bool deleted = false;
    };
    // One call as the fake took it: the method and its parameters (decoded), and whether the
    // signature held.
    struct Call
    {
        std::string method;
        std::map<std::string, std::string> params;
        bool signedRight = false;
        long long clock = 0;   // CClock when it arrived, in milliseconds
        long long replyDate = 0;   // the Date of its reply, in seconds since 1970
    };

    CFakeRememberTheMilk(const std::string& apiKey, const std::string& secret);
    ~CFakeRememberTheMilk();
    CFakeRememberTheMilk(const CFakeRememberTheMilk&) = delete;
    CFakeRememberTheMilk& operator=(const CFakeRememberTheMilk&) = delete;

    CScriptedHttpServer& Server() { return m_Server; }
    std::string Url() const { return m_Server.Url(""); }

    // ---- The account --------------------------------------------------------------------------
    // A token the fake accepts from now on.
    void AddToken(const std::string& token);
    void RevokeToken(const std::string& token);
    // The user allowed the frob in the browser: getToken hands out this token for it.
    void Authorise(const std::string& frob, const std::string& token);
    // The user allows every frob the fake hands out from now on, as this token.
    void AuthoriseAll(const std::string& token);
    // The frobs handed out, in order.
    [[nodiscard]] std::vector<std::string> Frobs();
    // Whether the address is the authorisation page for the frob with delete permission, signed
    // with the secret.
    [[nodiscard]] bool IsAuthorisationUrl(const std::string& url, const std::string& frob);

    // ---- Lists and tasks, as the service changes them -----------------------------------------
    void AddList(const std::string& id, const std::string& name);
    // A new series in the list with one open task; its id.
    std::string AddSeries(const std::string& listId, const std::string& name);
    // A change made elsewhere: the series as the change leaves it (stamped now).
    void ChangeSeries(const std::string& seriesId, const std::function<void(Series&)>& change);
    // A deletion made elsewhere: the series is gone as rtm.tasks.delete leaves it.
    void DeleteSeries(const std::string& seriesId);
    // The live series of a list ("" for every list) in the order made; with deleted, all.
    [[nodiscard]] std::vector<Series> SeriesOf(const std::string& listId, bool deleted = false);
    [[nodiscard]] bool FindSeries(const std::string& seriesId, Series& series);

    // ---- Faults -------------------------------------------------------------------------------
    // The next count calls of the method ("" for any) are answered so.
    void Fail(const std::string& method, const Reply& reply, int count = 1);
    // The next count calls of the method are carried out, and then answered so in place of
    // their reply (a stall: the reply is lost; or a reply that does not name the task made).
    void LoseReply(const std::string& method, const Reply& reply, int count = 1);
    // The reply of a refused call: stat "fail" with the code and message.
    [[nodiscard]] static Reply Refusal(const std::string& code, const std::string& message);
    // The signature of the parameters (all but "api_sig") under the secret: the MD5 digest of
    // the secret followed by each name and value, names in ascending byte order.
    [[nodiscard]] static std::string Signature(const std::map<std::string, std::string>& params,
                                               const std::string& secret);
    // The MD5 digest of the bytes as 32 lowercase hexadecimal digits.
    [[nodiscard]] static std::string Md5Hex(const std::string& bytes);
    // How the service keeps a due day "YYYY-MM-DD": its local midnight, in UTC.
    [[nodiscard]] static std::string DayInUtc(const std::string& day);
    // The service's clock, in the Date header of every reply: the program's clock moved by so
    // many seconds (a service whose clock is behind: negative).
    void SetClockSkew(long long seconds);
    bool Stop() { return m_Server.SetRefusing(true); }
    bool Start() { return m_Server.SetRefusing(false); }

    // ---- Calls --------------------------------------------------------------------------------
    [[nodiscard]] std::vector<Call> Calls();
    // The methods of the calls since the index, in order.
    [[nodiscard]] std::vector<std::string> Methods(size_t from = 0);

private:
    Reply Answer(const CScriptedHttpServer::Request& request);
    Reply Dispatch(const Call& call);
    Reply TaskCall(const Call& call);
    std::string ListsXml();
    std::string TasksXml(const Call& call);
    std::string SeriesXml(const Series& series);
    Series* Find(const std::string& listId, const std::string& seriesId, const std::string& taskId);
    std::string NewId();
    // The service's clock (CClock moved by the skew) as it stamps a change.
    std::string Now() const;
    Reply Ok(const std::string& inner);

    std::string m_ApiKey, m_Secret;
    std::mutex m_Guard;   // guards everything below
    std::vector<std::pair<std::string, std::string>> m_Lists;   // id, name
    std::vector<Series> m_Series;
    std::vector<std::string> m_Tokens, m_Frobs, m_Timelines;
    std::map<std::string, std::string> m_Authorised;   // frob -> token
    std::string m_AuthoriseAll;                        // the token of every frob; empty: none
    std::vector<Call> m_Calls;
    struct Fault
    {
        std::string method;
        Reply reply;
        int count = 0;
    };
    std::vector<Fault> m_Faults;
    std::vector<Fault> m_Lost;   // carried out, their reply replaced
    long long m_Made = 0;
    long long m_Skew = 0;        // seconds
    long long m_ReplyDate = 0;   // the Date of the reply being made
    CScriptedHttpServer m_Server;   // last: it answers until it is gone
};

#pragma once
// CFakeGoogle: a fake Google of the tests' own, with state: one account's calendars and their
// events, kept as Google's JSON resources, which the requests change and the tests read back
// (to compare with the store and the offline copy). It answers over HTTPS on 127.0.0.1 (a
// CScriptedHttpServer with certificates made for it) at one base address for the token
// endpoint and the REST interfaces:
//   POST /o/oauth2/token                          a refresh grant with the refresh token, or a
//        code grant with the code, gets a new access token (the code grant also the refresh
//        token); anything else is 400 "invalid_grant"
//   GET  /calendar/v3/users/me/calendarList       the calendars, each with its accessRole
//   GET  /calendar/v3/colors                      Google's palette of eleven event colours
//   GET  /calendar/v3/calendars/{id}/events       the events in pages of PageSize() (the next
//        page named by "nextPageToken", asked for by "pageToken"), only those changed since
//        "updatedMin" when it is given, cancelled ones only with "showDeleted=true"; the reply
//        carries the calendar's accessRole; "timeMin" is not applied
//   POST /calendar/v3/calendars/{id}/events       a new event (an id already there: 409)
//   PUT, PATCH, DELETE /calendar/v3/calendars/{id}/events/{eventId}
//
// The rules:
// - every REST request bears the access token the fake holds now ("Authorization: Bearer"),
//   else it is 401; ExpireAccessToken makes the token that clients hold a stale one;
// - a write to a calendar whose role is "reader" or "freeBusyReader" is 403;
// - an update (PUT replaces the members, PATCH merges them) whose "sequence" is not above the
//   stored one is 409 with the stored event as the reply: the event changed at Google since
//   the client read it; an update of an event that is not there is 404, of a deleted one 410;
// - a delete marks the event "cancelled" (so incremental reads see it) and answers 204; a
//   second delete is 410;
// - every change stamps "updated" with the program's clock (CClock) and raises "etag", and
//   every reply has a Date header of that clock, so incremental reads line up with a test
//   clock; a request that accepts gzip gets its reply compressed.
//
// Faults: Fail answers the next requests of a method and path with the reply given (a 5xx, a
// stall, a reply cut off and stalled, a dropped connection); RequireSession answers every REST request that lacks a session
// id with a 302 that names it; Stop refuses connections until Start. A path outside these
// interfaces goes to the handlers added with AddRoute (another interface, such as task lists),
// which run under the fake's lock once the token has been checked.
//
// Threads: the server answers on threads of its own; every member may be called by the test
// while it runs. Paths, ids and tokens are compared as sent once percent-decoded.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Plugins/Common/JSONValue.h"
#include "ScriptedHttpServer.h"

class CFakeGoogle
{
public:
    typedef CScriptedHttpServer::Reply Reply;
    typedef CScriptedHttpServer::Request Request;

    // The client the tokens are handed to: the deployment's client id and secret are accepted
    // as they come; the refresh token and code are these unless set.
    CFakeGoogle();
    ~CFakeGoogle();
    CFakeGoogle(const CFakeGoogle&) = delete;
    CFakeGoogle& operator=(const CFakeGoogle&) = delete;

    CScriptedHttpServer& Server() { return m_Server; }
    // The base address ("https://127.0.0.1:port") of every interface.
    std::string Url() const { return m_Server.Url(""); }

    // ---- The account --------------------------------------------------------------------------
    void SetAccessToken(const std::string& token);
    [[nodiscard]] std::string AccessToken();
    // The token clients hold stops working; the next grant hands out a new one.
    void ExpireAccessToken();
    void SetRefreshToken(const std::string& token);
    void SetAuthCode(const std::string& code);
    // Every later reply sets this cookie ("name=value; attributes"); empty: none.
    void SetCookie(const std::string& cookie);
    // The access tokens the token endpoint handed out, in order.
    [[nodiscard]] std::vector<std::string> IssuedTokens();

    // ---- Calendars and their events, as Google changes them ---------------------------------
    void AddCalendar(const std::string& id, const std::string& summary, const std::string& accessRole = "owner",
                     const std::string& timeZone = "UTC");
    void SetAccessRole(const std::string& calendarId, const std::string& accessRole);
    // A new event in the calendar from its members (a timed event needs "start" and "end"); an
    // "id" among them is kept, else one is made. Its id.
    std::string AddEvent(const std::string& calendarId, const CJSONValue& members);
    // A change made at Google: the members replace those of the same name and the sequence
    // rises, so a client's update of its older copy conflicts.
    void ChangeEvent(const std::string& calendarId, const std::string& eventId, const CJSONValue& members);
    void CancelEvent(const std::string& calendarId, const std::string& eventId);
    // The events in the order they were made; with cancelled, the deleted ones too.
    [[nodiscard]] std::vector<CJSONValue> Events(const std::string& calendarId, bool cancelled = false);
    // One event (also a deleted one); null when it was never there.
    [[nodiscard]] CJSONValue Event(const std::string& calendarId, const std::string& eventId);
    void SetPageSize(size_t size);

    // ---- Faults -------------------------------------------------------------------------------
    // The next count requests of that method ("" for any) and path ("" for every REST path, not
    // the token endpoint) are answered so.
    void Fail(const std::string& method, const std::string& path, const Reply& reply, int count = 1);
    // Every fault still to come is dropped: Google answers as itself again.
    void ClearFaults();
    // Every later REST request whose query lacks "gsessionid=<id>" gets a 302 naming it.
    void RequireSession(const std::string& id);
    // No connection can be had until Start (then on the same port); false when it failed.
    bool Stop() { return m_Server.SetRefusing(true); }
    bool Start() { return m_Server.SetRefusing(false); }

    // ---- Requests -----------------------------------------------------------------------------
    [[nodiscard]] std::vector<Request> Requests() { return m_Server.Requests(); }
    // The requests of that method and path, as recorded.
    [[nodiscard]] std::vector<Request> Requests(const std::string& method, const std::string& path);

    // ---- More interfaces ----------------------------------------------------------------------
    // A handler for the requests whose decoded path starts with prefix; it fills the reply and
    // returns true, or false to leave the request to the next handler (a 404 after the last).
    typedef std::function<bool(const Request& request, const std::string& path, Reply& reply)> Route;
    void AddRoute(const std::string& prefix, Route route);

    // Helpers for routes: a JSON reply (with the Date header; compressed when the request
    // accepts gzip), Google's error object, a query's values (decoded), the clock's time in
    // Google's form, and percent-decoding.
    [[nodiscard]] static Reply JsonReply(const Request& request, int status, const CJSONValue& body);
    [[nodiscard]] static Reply ErrorReply(const Request& request, int status, const std::string& message);
    [[nodiscard]] static std::map<std::string, std::string> Query(const std::string& query);
    [[nodiscard]] static std::string Now();
    [[nodiscard]] static std::string Decode(const std::string& text);

private:
    struct Calendar
    {
        std::string id, summary, accessRole, timeZone;
        std::vector<std::string> order;          // the events' ids as made
        std::map<std::string, CJSONValue> events;
    };

    Reply Answer(const Request& request);   // takes m_Guard; what follows runs under it
    Reply Dispatch(const Request& request);
    Reply AnswerToken(const Request& request);
    Reply AnswerCalendar(const Request& request, const std::string& path);
    Reply ListEvents(const Request& request, Calendar& calendar);
    Reply WriteEvent(const Request& request, Calendar& calendar, const std::string& eventId);
    std::string Insert(Calendar& calendar, const CJSONValue& members);   // its id
    // Stamps a change: "updated", "etag" and, when asked, a sequence one higher.
    void Touch(CJSONValue& event, bool raiseSequence);
    Calendar* FindCalendar(const std::string& id);

    std::mutex m_Guard;   // guards everything below
    std::vector<Calendar> m_Calendars;
    std::string m_AccessToken = "fake-access", m_RefreshToken = "fake-refresh", m_AuthCode = "fake-code";
    std::vector<std::string> m_Issued;
    std::string m_Session, m_Cookie;
    size_t m_PageSize = 250;
    long long m_Changes = 0;   // for ids and etags
    struct Fault
    {
        std::string method, path;
        Reply reply;
        int count = 0;
    };
    std::vector<Fault> m_Faults;
    std::vector<std::pair<std::string, Route>> m_Routes;
    CScriptedHttpServer m_Server;   // last: it answers until it is gone
};

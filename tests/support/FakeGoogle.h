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
//        "updatedMin" when it is given, only those of the UID "iCalUID" when it is given,
//        cancelled ones only with "showDeleted=true"; the reply
//        carries the calendar's accessRole; "timeMin" is not applied
//   POST /calendar/v3/calendars/{id}/events       a new event (an id or "iCalUID" already
//        there, also of a deleted event: 409 "duplicate"); it keeps the "iCalUID" it is made
//        with, else gets "<id>@google.com"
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

#include "FakeOAuthService.h"
#include "Plugins/Common/JSONValue.h"

class CFakeGoogle : public CFakeOAuthService
{
public:
    // The client the tokens are handed to: the deployment's client id and secret are accepted
    // as they come; the refresh token and code are these unless set.
    CFakeGoogle();
    ~CFakeGoogle() override;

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

    // ---- Faults (and requests, routes: CFakeOAuthService) -------------------------------------
    // Every later REST request whose query lacks "gsessionid=<id>" gets a 302 naming it.
    void RequireSession(const std::string& id);

    // Google's error object as a reply, for routes too; with a reason, an "errors" item names it.
    [[nodiscard]] static Reply ErrorReply(const Request& request, int status, const std::string& message,
                                          const std::string& reason = "");

private:
    struct Calendar
    {
        std::string id, summary, accessRole, timeZone;
        std::vector<std::string> order;          // the events' ids as made
        std::map<std::string, CJSONValue> events;
    };

    Reply Dispatch(const Request& request) override;   // under m_Guard, as all that follows
    Reply AnswerToken(const Request& request);
    Reply AnswerCalendar(const Request& request, const std::string& path);
    Reply ListEvents(const Request& request, Calendar& calendar);
    Reply WriteEvent(const Request& request, Calendar& calendar, const std::string& eventId);
    std::string Insert(Calendar& calendar, const CJSONValue& members);   // its id
    // Stamps a change: "updated", "etag" and, when asked, a sequence one higher.
    void Touch(CJSONValue& event, bool raiseSequence);
    Calendar* FindCalendar(const std::string& id);

    // Guarded by m_Guard.
    std::vector<Calendar> m_Calendars;
    std::string m_Session;
    size_t m_PageSize = 250;
    long long m_Changes = 0;   // for ids and etags
};

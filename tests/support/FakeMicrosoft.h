#pragma once
// CFakeMicrosoft: a fake Microsoft of the tests' own, with state: the identity platform's token
// endpoint and Microsoft Graph for one account, its calendars with their events and its To Do
// lists, kept as Graph's JSON resources, which the requests change and the tests read back. It
// answers over HTTPS on 127.0.0.1 (a CScriptedHttpServer with certificates made for it) at one
// base address for both services, with the JSON, gzip and Date handling of CFakeOAuthService:
//   POST /common/oauth2/v2.0/token                   a code grant with the code and its
//        verifier, or a refresh grant with the refresh token, from the client (its id; its
//        secret when one is set, else none may come) gets a new access token; the code grant
//        also the refresh token, the refresh grant a new one only when rotating; anything
//        else is 400 "invalid_grant"
//   GET  /v1.0/me/calendars                          the calendars, PageSize() a page
//   GET  /v1.0/me/todo/lists                         the task lists, PageSize() a page
//   GET, POST /v1.0/me/todo/lists/{id}/tasks, GET, PATCH, DELETE .../tasks/{taskId} and the
//        task's extensions: as for events
//   POST /v1.0/me/todo/lists/{id}/tasks/{taskId}/checklistItems   a new item (201 with it)
//   GET, PATCH, DELETE .../checklistItems/{itemId}
//   GET  /v1.0/me/calendars/{id}/events              the events in the order they were made,
//        "$top" (at most PageSize()) a page from "$skip"
//   POST /v1.0/me/calendars/{id}/events              a new event (201 with it); one whose
//        "transactionId" an event of the calendar was made with gets that event (201), and no
//        new one is made
//   GET, PATCH, DELETE /v1.0/me/calendars/{id}/events/{eventId}
//   POST /v1.0/me/calendars/{id}/events/{eventId}/extensions   stored in the event's
//        "extensions" (201); one of a name the event has already is 409, as Graph answers
//   PATCH /v1.0/me/calendars/{id}/events/{eventId}/extensions/{extensionName}   its members
//        changed (200)
// A list reply with more to come names the next page in "@odata.nextLink" ("$skip" of the
// next entry), as Graph does.
//
// The rules: every Graph request bears the access token the fake holds now ("Authorization:
// Bearer"), else it is 401 with Graph's "InvalidAuthenticationToken"; a write to a calendar
// that cannot be edited is 403; an event that is not there is 404; every change stamps
// "lastModifiedDateTime" with the program's clock (CClock) and a new "changeKey".
//
// Faults, Stop and Start, and the handlers added with AddRoute (more of Graph) are
// CFakeOAuthService's; the handlers are asked first, once the token has been checked.
//
// Threads: the server answers on threads of its own; every member may be called by the test
// while it runs. Paths and ids are compared as sent once percent-decoded.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FakeOAuthService.h"
#include "Plugins/Common/JSONValue.h"

class CFakeMicrosoft : public CFakeOAuthService
{
public:
    static constexpr const char* c_TokenPath = "/common/oauth2/v2.0/token";
    static constexpr const char* c_CalendarsPath = "/v1.0/me/calendars";
    static constexpr const char* c_ListsPath = "/v1.0/me/todo/lists";

    // certificates: those to serve with (not owned; null makes its own), so that a second
    // server can share one authority with it.
    explicit CFakeMicrosoft(const CTestCertificates* certificates = nullptr);
    ~CFakeMicrosoft() override;

    // ---- The account and its client (the tokens: CFakeOAuthService) ----------------------
    // The client the token endpoint accepts: its id, and its secret ("" : a public client,
    // which must send none).
    void SetClient(const std::string& id, const std::string& secret);
    // The code a consent gave and the verifier of its challenge, which the code grant must
    // bear; a code is taken once.
    void SetAuthCode(const std::string& code, const std::string& verifier);
    [[nodiscard]] std::string RefreshToken();
    // Whether a refresh grant also hands out a new refresh token (it does not by default).
    void SetRotateRefreshToken(bool rotate);
    // The account's grant is revoked: its code and refresh token are refused from now on.
    void Revoke();

    // ---- Calendars, events and task lists -------------------------------------------------
    void AddCalendar(const std::string& id, const std::string& name, bool canEdit = true);
    // A new event of the calendar from its members; an "id" among them is kept, else one is
    // made. Its id.
    std::string AddEvent(const std::string& calendarId, const CJSONValue& members)
    {
        return AddItem(false, calendarId, members);
    }
    // A change made at Microsoft: the members replace those of the same name.
    void ChangeEvent(const std::string& calendarId, const std::string& eventId, const CJSONValue& members)
    {
        ChangeItem(false, calendarId, eventId, members);
    }
    // The events in the order they were made.
    [[nodiscard]] std::vector<CJSONValue> Events(const std::string& calendarId) { return Items(false, calendarId); }
    // One event; null when it is not there.
    [[nodiscard]] CJSONValue Event(const std::string& calendarId, const std::string& eventId)
    {
        return Item(false, calendarId, eventId);
    }
    void AddList(const std::string& id, const std::string& displayName);
    // The same for the tasks of a task list. A task's checklist items are its "checklistItems"
    // (each without an "id" gets one); a page shows them only when its "$expand" asks for them.
    std::string AddTask(const std::string& listId, const CJSONValue& members);
    void ChangeTask(const std::string& listId, const std::string& taskId, const CJSONValue& members)
    {
        ChangeItem(true, listId, taskId, members);
    }
    [[nodiscard]] std::vector<CJSONValue> Tasks(const std::string& listId) { return Items(true, listId); }
    [[nodiscard]] CJSONValue Task(const std::string& listId, const std::string& taskId)
    {
        return Item(true, listId, taskId);
    }
    // The most entries a page of any list holds.
    void SetPageSize(size_t size);

    // ---- Requests (and faults, lost replies, routes: CFakeOAuthService) -------------------
    // The form fields of a token request, decoded.
    [[nodiscard]] static std::map<std::string, std::string> Form(const Request& request);

    // Graph's error object as a reply ({"error":{"code":...,"message":...}}).
    [[nodiscard]] static Reply ErrorReply(const Request& request, int status, const std::string& code,
                                          const std::string& message);

private:
    struct Calendar
    {
        std::string id, name;
        bool canEdit = true;
        std::vector<std::string> order;   // the events' ids as made
        std::map<std::string, CJSONValue> events;
    };

    Reply Dispatch(const Request& request) override;   // under m_Guard, as all that follows
    Reply Serve(const Request& request);
    Reply AnswerToken(const Request& request);
    Reply AnswerEvents(const Request& request, const std::string& path);
    // POST .../extensions (a name the event has already: 409) and PATCH .../extensions/{name}.
    Reply AnswerExtension(const Request& request, CJSONValue& event, const std::string& name);
    // POST .../checklistItems (a new item, 201), and GET, PATCH (200), DELETE (204) of
    // .../checklistItems/{id} (an item that is not there: 404); a change stamps the task.
    Reply AnswerCheckList(const Request& request, CJSONValue& task, const std::string& id);
    // What a reply shows of a task: its checklist items only when "$expand" asks for them.
    static CJSONValue Shown(const Request& request, CJSONValue item);
    std::string AddItem(bool list, const std::string& calendarId, const CJSONValue& members);
    void ChangeItem(bool list, const std::string& calendarId, const std::string& eventId, const CJSONValue& members);
    std::vector<CJSONValue> Items(bool list, const std::string& calendarId);
    CJSONValue Item(bool list, const std::string& calendarId, const std::string& eventId);
    // A page of entries: "$top" (at most the page size) from "$skip", with the next link.
    Reply Page(const Request& request, const std::string& path, const std::vector<CJSONValue>& entries);
    std::string Insert(Calendar& calendar, const CJSONValue& members);   // its id
    void Touch(CJSONValue& event);
    Calendar* FindCalendar(const std::string& id, bool list = false);   // list: a task list

    // Guarded by m_Guard.
    std::vector<Calendar> m_Calendars;
    std::vector<Calendar> m_Lists;   // the task lists (name: the displayName), their tasks as events
    std::string m_ClientId = "dep-id", m_ClientSecret;
    std::string m_Verifier;
    bool m_Rotate = false;
    size_t m_PageSize = 100;
    long long m_Changes = 0;   // for ids and change keys
};

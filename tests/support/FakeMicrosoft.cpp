/*
 * Plays Microsoft's token endpoint and the Graph calendar and to-do interfaces from memory.
 * Calendars with events and task lists with tasks share one structure, and a "list" or "tasks"
 * flag picks which set is meant. Requests reach Serve, which tries faults, the token endpoint, the
 * access check and added routes before its own answers; AnswerEvents handles whatever lies below a
 * calendar or list. Tests change and read the same state through the public members, which lock
 * m_Guard, so the answering helpers must use the private ones such as FindCalendar and Insert.
 */
#include "FakeMicrosoft.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Both end in a slash, so what follows the prefix begins with the id of the calendar or list.
const char* const c_CalendarPrefix = "/v1.0/me/calendars/";
const char* const c_ListPrefix = "/v1.0/me/todo/lists/";

CFakeMicrosoft::Reply Json(const CFakeMicrosoft::Request& request, int status, const CJSONValue& body)
{
    return CFakeOAuthService::JsonReply(request, status, body);
}
}   // namespace

CFakeMicrosoft::CFakeMicrosoft(const CTestCertificates* certificates) : CFakeOAuthService(c_TokenPath, certificates)
{
    Server().SetResponder([this](const Request& request) { return Answer(request); });
}

CFakeMicrosoft::~CFakeMicrosoft()
{
    // The responder captures this object, so it is taken off before the members it works on are
    // destroyed.
    Server().SetResponder(nullptr);
}

// Graph's error shape, an object under "error". AnswerToken builds its own replies because OAuth
// has a plain string there.
CFakeMicrosoft::Reply CFakeMicrosoft::ErrorReply(const Request& request, int status, const std::string& code,
                                                 const std::string& message)
{
    CJSONValue error = CJSONValue::NewObject();
    error.SetMember("code", wxString::FromUTF8(code));
    error.SetMember("message", wxString::FromUTF8(message));
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("error", error);
    return Json(request, status, body);
}

// A form-encoded body has the syntax of a query string, so the same parser reads it.
std::map<std::string, std::string> CFakeMicrosoft::Form(const Request& request)
{
    return Query(request.body);
}

// ---- The account --------------------------------------------------------------------------------

void CFakeMicrosoft::SetClient(const std::string& id, const std::string& secret)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_ClientId = id;
    m_ClientSecret = secret;
}

// The verifier is compared as it stands with the form's "code_verifier"; no challenge is worked
// out from it. A code is used up by the first grant that succeeds, so another sign-in needs
// another call.
void CFakeMicrosoft::SetAuthCode(const std::string& code, const std::string& verifier)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_AuthCode = code;
    m_Verifier = verifier;
}

// With rotation on, each refresh replaces the token, so a test has to ask for the current one.
std::string CFakeMicrosoft::RefreshToken()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_RefreshToken;
}

void CFakeMicrosoft::SetRotateRefreshToken(bool rotate)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Rotate = rotate;
}

// AnswerToken tests the stored code and refresh token for being empty before comparing; otherwise
// a form that lacks the field would match the cleared value.
void CFakeMicrosoft::Revoke()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_AuthCode.clear();
    m_RefreshToken.clear();
    m_AccessToken.clear();
}

// ---- Calendars, events and lists ----------------------------------------------------------------

void CFakeMicrosoft::AddCalendar(const std::string& id, const std::string& name, bool canEdit)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar calendar;
    calendar.id = id;
    calendar.name = name;
    calendar.canEdit = canEdit;
    m_Calendars.push_back(calendar);
}

// Calendars and lists are searched apart, so the same id may occur in both. The pointer goes into
// a vector that AddCalendar or AddList may move, so use it only under the lock it was found under.
CFakeMicrosoft::Calendar* CFakeMicrosoft::FindCalendar(const std::string& id, bool list)
{
    for (Calendar& calendar : list ? m_Lists : m_Calendars)
        if (calendar.id == id)
            return &calendar;
    return nullptr;
}

// The count runs across all calendars and lists, so no two changes get the same changeKey.
void CFakeMicrosoft::Touch(CJSONValue& event)
{
    event.SetMember("lastModifiedDateTime", wxString(Now()));
    event.SetMember("changeKey", wxString::Format("ck%lld", ++m_Changes));
}

std::string CFakeMicrosoft::Insert(Calendar& calendar, const CJSONValue& members)
{
    CJSONValue event = members;
    std::string id = Text(members["id"]);
    // An id is made when none is given or it is not text. It uses the number Touch is about to
    // take: after four changes the item becomes "AAMk5=" with the changeKey "ck5".
    if (!members["id"].IsString() || id.empty())
        id = "AAMk" + std::to_string(m_Changes + 1) + "=";
    event.SetMember("id", wxString::FromUTF8(id));
    event.SetMember("createdDateTime", wxString(Now()));
    Touch(event);
    // The map serves lookups and the order keeps the sequence of creation; an item has to be in
    // both.
    calendar.events[id] = event;
    calendar.order.push_back(id);
    return id;
}

std::string CFakeMicrosoft::AddItem(bool list, const std::string& calendarId, const CJSONValue& members)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId, list);
    return calendar ? Insert(*calendar, members) : std::string();
}

// Merges the members and leaves the others alone. Unlike a client's PATCH it also takes over
// "checklistItems". An unknown calendar or item is ignored.
void CFakeMicrosoft::ChangeItem(bool list, const std::string& calendarId, const std::string& eventId,
                                const CJSONValue& members)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId, list);
    if (!calendar || !calendar->events.count(eventId))
        return;
    CJSONValue& event = calendar->events[eventId];
    for (const wxString& name : members.MemberNames())
        event.SetMember(name, members[name]);
    Touch(event);
}

std::vector<CJSONValue> CFakeMicrosoft::Items(bool list, const std::string& calendarId)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    std::vector<CJSONValue> events;
    if (Calendar* calendar = FindCalendar(calendarId, list))
        for (const std::string& id : calendar->order)
            events.push_back(calendar->events[id]);
    return events;
}

CJSONValue CFakeMicrosoft::Item(bool list, const std::string& calendarId, const std::string& eventId)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId, list);
    // Tested with count first, because indexing the map would create an empty item for an unknown
    // id.
    if (!calendar || !calendar->events.count(eventId))
        return CJSONValue();
    return calendar->events[eventId];
}

void CFakeMicrosoft::AddList(const std::string& id, const std::string& displayName)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar list;
    list.id = id;
    list.name = displayName;
    m_Lists.push_back(list);
}

void CFakeMicrosoft::SetPageSize(size_t size)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // A page size of 0 would make Page link to the same offset again and again, so a client would
    // never reach the end.
    m_PageSize = std::max<size_t>(size, 1);
}

// ---- Faults, requests and routes ----------------------------------------------------------------

// ---- Answers ------------------------------------------------------------------------------------

CFakeMicrosoft::Reply CFakeMicrosoft::Dispatch(const Request& request)
{
    return Serve(request);
}

CFakeMicrosoft::Reply CFakeMicrosoft::Serve(const Request& request)
{
    const std::string path = Decode(request.path);
    Reply reply;
    // Faults come first so that they can also hit the token endpoint and requests without a valid
    // token.
    if (TakeFault(request, path, reply))
        return reply;
    // Has to precede the access check: a client asking for its first token has none to show yet.
    if (path == c_TokenPath && request.method == "POST")
        return AnswerToken(request);
    if (!Authorized(request))
        return ErrorReply(request, 401, "InvalidAuthenticationToken", "Access token is empty or invalid.");
    // Added routes run before the answers below, so they can take over a path that is otherwise
    // served here, but only for requests with a valid token.
    if (RunRoutes(request, path, reply))
        return reply;
    if (path == c_CalendarsPath && request.method == "GET")
    {
        std::vector<CJSONValue> entries;
        for (const Calendar& calendar : m_Calendars)
        {
            CJSONValue entry = CJSONValue::NewObject();
            entry.SetMember("id", wxString::FromUTF8(calendar.id));
            entry.SetMember("name", wxString::FromUTF8(calendar.name));
            entry.SetMember("canEdit", calendar.canEdit);
            entries.push_back(entry);
        }
        return Page(request, path, entries);
    }
    if (path == c_ListsPath && request.method == "GET")
    {
        std::vector<CJSONValue> entries;
        for (const auto& list : m_Lists)
        {
            CJSONValue entry = CJSONValue::NewObject();
            entry.SetMember("id", wxString::FromUTF8(list.id));
            entry.SetMember("displayName", wxString::FromUTF8(list.name));
            // Marks the list as an ordinary one, not as one of Graph's built-in lists.
            entry.SetMember("wellknownListName", "none");
            entries.push_back(entry);
        }
        return Page(request, path, entries);
    }
    if (path.rfind(c_CalendarPrefix, 0) == 0 || path.rfind(c_ListPrefix, 0) == 0)
        return AnswerEvents(request, path);
    return ErrorReply(request, 404, "ResourceNotFound", "Resource not found.");
}

// Checks the client before the grant, so a wrong client gets "invalid_client" even with a good
// code, and that code stays usable. A form field that is missing reads as an empty string.
CFakeMicrosoft::Reply CFakeMicrosoft::AnswerToken(const Request& request)
{
    auto form = Form(request);
    const std::string grant = form["grant_type"];
    // The count has to be taken before "client_secret" is ever indexed, since indexing would add
    // the field and make it look sent.
    const bool client = form["client_id"] == m_ClientId &&
                        (m_ClientSecret.empty() ? !form.count("client_secret") : form["client_secret"] == m_ClientSecret);
    const bool refresh = grant == "refresh_token" && !m_RefreshToken.empty() && form["refresh_token"] == m_RefreshToken;
    const bool code = grant == "authorization_code" && !m_AuthCode.empty() && form["code"] == m_AuthCode &&
                      form["code_verifier"] == m_Verifier;
    if (!client)
    {
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("error", "invalid_client");
        body.SetMember("error_description", "AADSTS7000215: Invalid client secret provided.");
        return Json(request, 401, body);
    }
    if (!refresh && !code)
    {
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("error", "invalid_grant");
        body.SetMember("error_description", "AADSTS70008: The provided authorization code or refresh token has expired.");
        return Json(request, 400, body);
    }
    if (code)
        m_AuthCode.clear();   // a code is good once
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("token_type", "Bearer");
    body.SetMember("scope", "Calendars.ReadWrite Tasks.ReadWrite");
    body.SetMember("expires_in", 3599);
    body.SetMember("access_token", wxString::FromUTF8(IssueAccessToken()));
    // A code grant hands out the refresh token as it is. A refresh grant names one only when
    // rotation is on, and then replaces it first, so the token just used is refused next time.
    // Without rotation the client has to keep the one it has.
    if (code || m_Rotate)
    {
        if (!code)
            m_RefreshToken = "fake-refresh-" + std::to_string(m_Issued.size());
        body.SetMember("refresh_token", wxString::FromUTF8(m_RefreshToken));
    }
    return Json(request, 200, body);
}

// Cuts one page out of the full set. With five entries and a page size of 2 the first reply holds
// entries 0 and 1 and links to $top=2&$skip=2, the next links to $skip=4, and the last holds one
// entry and no link. The offset counts entries, so adding or deleting between two pages shifts
// what the next one shows.
CFakeMicrosoft::Reply CFakeMicrosoft::Page(const Request& request, const std::string& path,
                                           const std::vector<CJSONValue>& entries)
{
    auto query = Query(request.query);
    size_t size = m_PageSize;
    // $top can only lower the page size and counts as at least 1; a missing or negative $skip
    // starts at 0.
    if (!query["$top"].empty())
        size = std::min(size, static_cast<size_t>(std::max(1L, std::atol(query["$top"].c_str()))));
    const size_t offset = static_cast<size_t>(std::max(0L, std::atol(query["$skip"].c_str())));
    CJSONValue value = CJSONValue::NewArray();
    for (size_t i = offset; i < entries.size() && i < offset + size; ++i)
        value.Append(entries[i]);
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("@odata.context", wxString::FromUTF8(Server().Url("/v1.0/$metadata")));
    body.SetMember("value", value);
    // The link is a complete address on this server, so a client can follow it without building
    // anything itself.
    if (offset + size < entries.size())
        body.SetMember("@odata.nextLink",
                       wxString::FromUTF8(Server().Url(path) + "?$top=" + std::to_string(size) +
                                          "&$skip=" + std::to_string(offset + size)));
    return Json(request, 200, body);
}

CFakeMicrosoft::Reply CFakeMicrosoft::AnswerEvents(const Request& request, const std::string& path)
{
    // The rest of the path splits into up to five parts: "c1/events/e1/extensions/x" gives the
    // calendar, the collection, the item, the sub-collection and the entry in it. Two parts
    // address the collection, three an item. "checklistItems" is accepted only below a task.
    const bool tasks = path.rfind(c_ListPrefix, 0) == 0;
    const std::vector<std::string> parts =
        Split(path.substr(std::string(tasks ? c_ListPrefix : c_CalendarPrefix).size()), '/');
    Calendar* calendar = FindCalendar(parts[0], tasks);
    if (!calendar || parts.size() < 2 || parts[1] != (tasks ? "tasks" : "events") || parts.size() > 5 ||
        (parts.size() >= 4 && parts[3] != "extensions" && !(tasks && parts[3] == "checklistItems")))
        return ErrorReply(request, 404, "ResourceNotFound", "Resource not found.");
    const bool write = request.method != "GET";
    // Stands before any lookup of the item, so it also covers extensions and checklist items, and
    // a write to a missing event of a read-only calendar is 403, not 404.
    if (write && !calendar->canEdit)
        return ErrorReply(request, 403, "ErrorAccessDenied", "Access is denied. Check credentials and try again.");
    if (parts.size() == 2)
    {
        if (request.method == "GET")
        {
            std::vector<CJSONValue> events;
            for (const std::string& id : calendar->order)
                events.push_back(Shown(request, calendar->events[id]));
            return Page(request, path, events);
        }
        if (request.method != "POST")
            return ErrorReply(request, 405, "ErrorInvalidRequest", "Method not allowed.");
        const CJSONValue members = CJSONValue::Parse(request.body);
        if (!members.IsObject())
            return ErrorReply(request, 400, "BadRequest", "Unable to read JSON request payload.");
        // Graph makes one event per transaction id: a POST naming one the calendar has made an
        // event of already gets that event back, as made.
        const std::string transaction = tasks ? std::string() : Text(members["transactionId"]);
        // The event found is returned without a Touch, so its changeKey stays. Events that were
        // deleted are gone from the order, so their transaction id makes a new event. For tasks
        // the text is empty and the search is skipped.
        if (members["transactionId"].IsString() && !transaction.empty())
            for (const std::string& id : calendar->order)
                if (calendar->events[id]["transactionId"].IsString() &&
                    Text(calendar->events[id]["transactionId"]) == transaction)
                    return Json(request, 201, Shown(request, calendar->events[id]));
        // Insert would keep an "id" among the members, so it is removed and the server names the
        // item. Checklist items are made through their own path.
        CJSONValue fresh = members;
        fresh.RemoveMember("id");
        fresh.RemoveMember("checklistItems");
        const std::string id = Insert(*calendar, fresh);
        return Json(request, 201, Shown(request, calendar->events[id]));
    }
    auto found = calendar->events.find(parts[2]);
    if (found == calendar->events.end())
        return ErrorReply(request, 404, "ErrorItemNotFound", "The specified object was not found in the store.");
    CJSONValue& event = found->second;
    // An empty last argument stands for the sub-collection as a whole, otherwise it is the entry's
    // id. The item is passed by reference, so a change made there lands in the stored one.
    if (parts.size() >= 4 && parts[3] == "checklistItems")
        return AnswerCheckList(request, event, parts.size() == 5 ? parts[4] : std::string());
    // Only "extensions" can be left here, as the check at the top refused every other fourth part.
    if (parts.size() >= 4)
        return AnswerExtension(request, event, parts.size() == 5 ? parts[4] : std::string());
    if (request.method == "GET")
        return Json(request, 200, Shown(request, event));
    if (request.method == "DELETE")
    {
        // The item is really removed, so a later request for it is 404. It has to leave the order
        // as well: the listing indexes the map by each id there and would bring it back as an
        // empty event. The reference taken above is dead after the erase.
        calendar->events.erase(found);
        calendar->order.erase(std::find(calendar->order.begin(), calendar->order.end(), parts[2]));
        return CScriptedHttpServer::Answer(204);
    }
    if (request.method != "PATCH")
        return ErrorReply(request, 405, "ErrorInvalidRequest", "Method not allowed.");
    const CJSONValue members = CJSONValue::Parse(request.body);
    if (!members.IsObject())
        return ErrorReply(request, 400, "BadRequest", "Unable to read JSON request payload.");
    // A merge: members the body does not name keep their values. "id" is passed over because the
    // item is stored under it.
    for (const wxString& name : members.MemberNames())
        if (name != "id" && name != "checklistItems")
            event.SetMember(name, members[name]);
    // Runs after the merge, so a "changeKey" or "lastModifiedDateTime" sent by the client is
    // overwritten.
    Touch(event);
    return Json(request, 200, Shown(request, event));
}

/*
 * Answers HTTP requests the way Google's token endpoint and Calendar v3 API do, from calendars and
 * events held in memory. Dispatch takes a request through injected faults, the token exchange, the
 * session redirect and the authorization check, and only then to the calendar answers or to extra
 * routes. Tests set up and inspect the same data through methods that take m_Guard, while
 * FindCalendar, Insert and Touch take no lock themselves. Every change to an event ends in Touch,
 * whose time stamp is what a listing by updatedMin relies on. Deleted events stay stored with the
 * status "cancelled", so that clients can be told of the deletion.
 */
#include "FakeGoogle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>


namespace
{
const char* const c_Calendars = "/calendar/v3/calendars/";

// WriteEvent refuses these roles with 403. Any other text counts as a role that may write.
bool IsReader(const std::string& role)
{
    return role == "reader" || role == "freeBusyReader";
}

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SS[.mmm]Z"; -1 for anything else.
long long ParseTime(const std::string& text)
{
    tm fields{};
    char zone = 0;
    int consumed = 0;
    // %n is not counted in the result, so six means that all the numbers were read. For
    // "2024-03-01T10:00:00.250Z" consumed becomes 19 and the rest is ".250Z".
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 6)
        return -1;
    std::string rest = text.substr(static_cast<size_t>(consumed));
    // Drops the fraction: ".250Z" becomes "Z". With digits only after the point nothing is left,
    // and the missing zone makes the time invalid.
    if (!rest.empty() && rest[0] == '.')
        rest.erase(0, rest.find_first_not_of("0123456789", 1));
    // The rest must be exactly one character, so an offset such as "+01:00" is refused like a
    // missing zone.
    zone = rest.size() == 1 ? rest[0] : 0;
    if (zone != 'Z')
        return -1;
    // tm counts years from 1900 and months from 0. timegm reads the fields as UTC, so the time
    // zone of the machine has no effect.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return static_cast<long long>(timegm(&fields));
}

}   // namespace

CFakeGoogle::CFakeGoogle() : CFakeOAuthService("/o/oauth2/token", nullptr)
{
    Server().SetResponder([this](const Request& request) { return Answer(request); });
}

CFakeGoogle::~CFakeGoogle()
{
    // The responder holds this object's address. Without the reset, a request arriving during or
    // after destruction could call into an object that is gone.
    Server().SetResponder(nullptr);
}

// ---- Helpers ------------------------------------------------------------------------------------

CFakeGoogle::Reply CFakeGoogle::ErrorReply(const Request& request, int status, const std::string& message,
                                           const std::string& reason)
{
    // Builds {"error": {"errors": [...], "code": ..., "message": ...}}. The "errors" list is there
    // only when a reason is given, as for the "duplicate" conflict in WriteEvent.
    CJSONValue error = CJSONValue::NewObject();
    if (!reason.empty())
    {
        CJSONValue item = CJSONValue::NewObject();
        item.SetMember("domain", "global");
        item.SetMember("reason", wxString::FromUTF8(reason));
        item.SetMember("message", wxString::FromUTF8(message));
        CJSONValue errors = CJSONValue::NewArray();
        errors.Append(item);
        error.SetMember("errors", errors);
    }
    error.SetMember("code", status);
    error.SetMember("message", wxString::FromUTF8(message));
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("error", error);
    return JsonReply(request, status, body);
}

// ---- Calendars and events -----------------------------------------------------------------------

void CFakeGoogle::AddCalendar(const std::string& id, const std::string& summary, const std::string& accessRole,
                              const std::string& timeZone)
{
    // Ids are not checked for duplicates. FindCalendar returns the first match, so a second
    // calendar of the same id would be listed but could not be reached.
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar calendar;
    calendar.id = id;
    calendar.summary = summary;
    calendar.accessRole = accessRole;
    calendar.timeZone = timeZone;
    m_Calendars.push_back(calendar);
}

void CFakeGoogle::SetAccessRole(const std::string& calendarId, const std::string& accessRole)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (Calendar* calendar = FindCalendar(calendarId))
        calendar->accessRole = accessRole;
}

// Returns a pointer into m_Calendars, not a copy, so changes through it are changes to the stored
// calendar. The test-side methods keep m_Guard for as long as they use it.
CFakeGoogle::Calendar* CFakeGoogle::FindCalendar(const std::string& id)
{
    for (Calendar& calendar : m_Calendars)
        if (calendar.id == id)
            return &calendar;
    return nullptr;
}

// Marks an event as changed. The etag comes from a counter shared by all calendars, so no two
// changes get the same one, and its quotes are part of the value. A missing sequence counts as 0
// and is raised to 1.
void CFakeGoogle::Touch(CJSONValue& event, bool raiseSequence)
{
    event.SetMember("updated", wxString(Now()));
    event.SetMember("etag", wxString::Format("\"%lld\"", ++m_Changes));
    if (raiseSequence)
        event.SetMember("sequence", event["sequence"].AsInteger(0) + 1);
}

// Returns the id of the new event, or an empty string when the calendar is unknown.
std::string CFakeGoogle::AddEvent(const std::string& calendarId, const CJSONValue& members)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId);
    return calendar ? Insert(*calendar, members) : std::string();
}

// Fills in what the given members lack and stores the event. The id must be new to the calendar: a
// repeated one would replace the event and stand twice in the order. WriteEvent checks this before
// it calls.
std::string CFakeGoogle::Insert(Calendar& calendar, const CJSONValue& members)
{
    CJSONValue event = members;
    std::string id = Text(members["id"]);
    // Touch raises m_Changes to this same number further down, so a made-up id is not handed out
    // twice. With m_Changes at 4 the event becomes "fake5" and its etag "5".
    if (!members["id"].IsString() || id.empty())
        id = "fake" + std::to_string(m_Changes + 1);
    event.SetMember("kind", "calendar#event");
    event.SetMember("id", wxString::FromUTF8(id));
    // Google keeps the UID an event is made with, and makes one otherwise.
    if (!members["iCalUID"].IsString() || members["iCalUID"].AsText().IsEmpty())
        event.SetMember("iCalUID", wxString::FromUTF8(id + "@google.com"));
    if (!event["status"].IsString())
        event.SetMember("status", "confirmed");
    if (!event.HasMember("sequence"))
        event.SetMember("sequence", 0);
    event.SetMember("created", wxString(Now()));
    Touch(event, false);
    // The map finds an event by id; the separate order keeps the sequence of creation, which
    // listings and their pages follow.
    calendar.events[id] = event;
    calendar.order.push_back(id);
    return id;
}

// Overwrites the given members and keeps the others, as an edit made elsewhere would. The sequence
// is raised afterwards, so a given sequence of 5 is stored as 6. An unknown calendar or event is
// ignored.
void CFakeGoogle::ChangeEvent(const std::string& calendarId, const std::string& eventId, const CJSONValue& members)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId);
    if (!calendar || !calendar->events.count(eventId))
        return;
    CJSONValue& event = calendar->events[eventId];
    for (const wxString& name : members.MemberNames())
        event.SetMember(name, members[name]);
    Touch(event, true);
}

void CFakeGoogle::CancelEvent(const std::string& calendarId, const std::string& eventId)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId);
    if (!calendar || !calendar->events.count(eventId))
        return;
    // The event is kept, so a listing by updatedMin reports the deletion and a later write to it
    // gets 410.
    calendar->events[eventId].SetMember("status", "cancelled");
    Touch(calendar->events[eventId], false);
}

std::vector<CJSONValue> CFakeGoogle::Events(const std::string& calendarId, bool cancelled)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    std::vector<CJSONValue> events;
    if (Calendar* calendar = FindCalendar(calendarId))
        for (const std::string& id : calendar->order)
        {
            const CJSONValue& event = calendar->events[id];
            if (cancelled || Text(event["status"]) != "cancelled")
                events.push_back(event);
        }
    return events;
}

// Cancelled events are returned too; an unknown calendar or event gives a default-constructed
// value.
CJSONValue CFakeGoogle::Event(const std::string& calendarId, const std::string& eventId)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Calendar* calendar = FindCalendar(calendarId);
    if (!calendar || !calendar->events.count(eventId))
        return CJSONValue();
    return calendar->events[eventId];
}

void CFakeGoogle::SetPageSize(size_t size)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // With a size of 0 ListEvents would send empty pages whose next token repeats the same offset,
    // and a client would never reach the end.
    m_PageSize = std::max<size_t>(size, 1);
}

// ---- Faults, requests and routes ----------------------------------------------------------------

void CFakeGoogle::RequireSession(const std::string& id)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Kept as a whole query parameter, because Dispatch both searches the query for it and appends
    // it to the redirect.
    m_Session = "gsessionid=" + id;
}

// ---- Answers ------------------------------------------------------------------------------------

CFakeGoogle::Reply CFakeGoogle::Dispatch(const Request& request)
{
    const std::string path = Decode(request.path);
    Reply reply;
    // Faults come first, so a test can make any request fail, the token request included.
    if (TakeFault(request, path, reply))
        return reply;
    // Comes before the session and authorization checks, since a client asking for a token has no
    // valid one to show yet.
    if (path == "/o/oauth2/token" && request.method == "POST")
        return AnswerToken(request);
    // Sends the client to the same address with the session added: a query of "a=1" becomes
    // "a=1&gsessionid=..." and an empty one just "gsessionid=...". The undecoded path is used, so
    // escapes in it survive.
    if (!m_Session.empty() && request.query.find(m_Session) == std::string::npos)
        return CScriptedHttpServer::Answer(302, "",
                                           "Location: " + Server().Url(request.path) + "?" + request.query +
                                               (request.query.empty() ? "" : "&") + m_Session + "\r\n" + DateHeader());
    if (!Authorized(request))
        return ErrorReply(request, 401, "Invalid Credentials");
    if (path.rfind("/calendar/v3/", 0) == 0)
        return AnswerCalendar(request, path);
    // Extra routes are reached only by authorized requests outside "/calendar/v3/", so they cannot
    // replace a calendar answer.
    if (RunRoutes(request, path, reply))
        return reply;
    return ErrorReply(request, 404, "Not Found");
}

CFakeGoogle::Reply CFakeGoogle::AnswerToken(const Request& request)
{
    auto form = Query(request.body);
    const std::string grant = form["grant_type"];
    // An unset token or code must not match a form that leaves the field empty, hence the tests
    // for empty.
    const bool refresh = grant == "refresh_token" && !m_RefreshToken.empty() && form["refresh_token"] == m_RefreshToken;
    const bool code = grant == "authorization_code" && !m_AuthCode.empty() && form["code"] == m_AuthCode;
    if (!refresh && !code)
    {
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("error", "invalid_grant");
        body.SetMember("error_description", "Bad Request");
        return JsonReply(request, 400, body);
    }
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("access_token", wxString::FromUTF8(IssueAccessToken()));
    body.SetMember("expires_in", 3599);
    body.SetMember("token_type", "Bearer");
    // Only the exchange of a code hands out the refresh token; after a refresh the client has to
    // go on using the one it has.
    if (code)
        body.SetMember("refresh_token", wxString::FromUTF8(m_RefreshToken));
    return JsonReply(request, 200, body);
}

CFakeGoogle::Reply CFakeGoogle::AnswerCalendar(const Request& request, const std::string& path)
{
    if (path == "/calendar/v3/users/me/calendarList" && request.method == "GET")
    {
        CJSONValue items = CJSONValue::NewArray();
        for (const Calendar& calendar : m_Calendars)
        {
            CJSONValue entry = CJSONValue::NewObject();
            entry.SetMember("kind", "calendar#calendarListEntry");
            entry.SetMember("id", wxString::FromUTF8(calendar.id));
            entry.SetMember("summary", wxString::FromUTF8(calendar.summary));
            entry.SetMember("timeZone", wxString::FromUTF8(calendar.timeZone));
            entry.SetMember("accessRole", wxString::FromUTF8(calendar.accessRole));
            items.Append(entry);
        }
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("kind", "calendar#calendarList");
        body.SetMember("items", items);
        return JsonReply(request, 200, body);
    }
    if (path == "/calendar/v3/colors" && request.method == "GET")
    {
        static const char* const c_Backgrounds[] = {"#a4bdfc", "#7ae7bf", "#dbadff", "#ff887c", "#fbd75b", "#ffb878",
                                                    "#46d6db", "#e1e1e1", "#5484ed", "#51b749", "#dc2127"};
        CJSONValue event = CJSONValue::NewObject();
        int id = 0;
        for (const char* background : c_Backgrounds)
        {
            CJSONValue colour = CJSONValue::NewObject();
            colour.SetMember("background", background);
            colour.SetMember("foreground", "#1d1d1d");
            // Colour ids are texts counted from "1", so "1" is #a4bdfc and "11" is #dc2127.
            event.SetMember(wxString::Format("%i", ++id), colour);
        }
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("kind", "calendar#colors");
        body.SetMember("updated", "2012-02-14T00:00:00.000Z");
        body.SetMember("event", event);
        return JsonReply(request, 200, body);
    }
    if (path.rfind(c_Calendars, 0) != 0)
        return ErrorReply(request, 404, "Not Found");
    // "/calendar/v3/calendars/work/events/e1" gives "work", "events" and "e1". The path is already
    // decoded, so an id that holds a slash would be split as well.
    const std::vector<std::string> parts = Split(path.substr(std::string(c_Calendars).size()), '/');
    Calendar* calendar = FindCalendar(parts[0]);
    if (!calendar || parts.size() < 2 || parts[1] != "events" || parts.size() > 3)
        return ErrorReply(request, 404, "Not Found");
    if (parts.size() == 2)
    {
        if (request.method == "GET")
            return ListEvents(request, *calendar);
        // The empty event id tells WriteEvent to create an event.
        if (request.method == "POST")
            return WriteEvent(request, *calendar, std::string());
        return ErrorReply(request, 405, "Method Not Allowed");
    }
    if (request.method == "GET")
    {
        // A cancelled event is still found here and returned with its status.
        auto found = calendar->events.find(parts[2]);
        return found == calendar->events.end() ? ErrorReply(request, 404, "Not Found")
                                               : JsonReply(request, 200, found->second);
    }
    return WriteEvent(request, *calendar, parts[2]);
}

CFakeGoogle::Reply CFakeGoogle::ListEvents(const Request& request, Calendar& calendar)
{
    auto query = Query(request.query);
    size_t size = m_PageSize;
    // The client can make pages smaller but not larger than m_PageSize. Zero, negative or
    // non-numeric values count as 1.
    if (!query["maxResults"].empty())
        size = std::min(size, static_cast<size_t>(std::max(1L, std::atol(query["maxResults"].c_str()))));
    // "page=4" starts at the fifth event left after the filters, so a client has to repeat the
    // same filters for each page. Any other token starts at the beginning.
    const std::string& token = query["pageToken"];
    const size_t offset = token.rfind("page=", 0) == 0 ? static_cast<size_t>(std::atol(token.c_str() + 5)) : 0;
    long long updatedMin = -1;
    if (!query["updatedMin"].empty() && (updatedMin = ParseTime(query["updatedMin"])) < 0)
        return ErrorReply(request, 400, "Bad Request");
    // Changes since a time include the deletions, whatever showDeleted says.
    const bool cancelled = query["showDeleted"] == "true" || updatedMin >= 0;
    std::vector<const CJSONValue*> listed;
    for (const std::string& id : calendar.order)
    {
        const CJSONValue& event = calendar.events[id];
        if (Text(event["status"]) == "cancelled" && !cancelled)
            continue;
        // The limit is inclusive and compares whole seconds, since ParseTime drops fractions: an
        // event updated at 10:00:00.100 is listed for a limit of 10:00:00.900.
        if (updatedMin >= 0 && ParseTime(Text(event["updated"])) < updatedMin)
            continue;
        if (!query["iCalUID"].empty() && Text(event["iCalUID"]) != query["iCalUID"])
            continue;
        listed.push_back(&event);
    }
    CJSONValue items = CJSONValue::NewArray();
    for (size_t i = offset; i < listed.size() && i < offset + size; ++i)
        items.Append(*listed[i]);
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("kind", "calendar#events");
    body.SetMember("summary", wxString::FromUTF8(calendar.summary));
    body.SetMember("timeZone", wxString::FromUTF8(calendar.timeZone));
    body.SetMember("accessRole", wxString::FromUTF8(calendar.accessRole));
    body.SetMember("defaultReminders", CJSONValue::NewArray());
    body.SetMember("items", items);
    // With five events and a size of 2 the pages start at 0, 2 and 4. The last has no token,
    // because 4 + 2 is not below 5, and that tells the client to stop.
    if (offset + size < listed.size())
        body.SetMember("nextPageToken", wxString::Format("page=%zu", offset + size));
    return JsonReply(request, 200, body);
}

// Creates, replaces, patches or deletes an event. The role is checked first, so a reader gets 403
// even for an event that does not exist.
CFakeGoogle::Reply CFakeGoogle::WriteEvent(const Request& request, Calendar& calendar, const std::string& eventId)
{
    if (IsReader(calendar.accessRole))
        return ErrorReply(request, 403, "Forbidden");
    // Past the check below, found is valid only when an event id was given. AnswerCalendar passes
    // an empty id for POST alone, and that case returns before found is used.
    auto found = calendar.events.find(eventId);
    const bool known = found != calendar.events.end();
    const bool gone = known && Text(found->second["status"]) == "cancelled";
    if (!eventId.empty() && (!known || gone))
        return ErrorReply(request, gone ? 410 : 404, gone ? "Resource has been deleted" : "Not Found");
    if (request.method == "DELETE")
    {
        found->second.SetMember("status", "cancelled");
        Touch(found->second, false);
        return CScriptedHttpServer::Answer(204, "", DateHeader());
    }
    const CJSONValue body = CJSONValue::Parse(request.body);
    if (!body.IsObject())
        return ErrorReply(request, 400, "Parse Error");
    if (request.method == "POST" && eventId.empty())
    {
        // An id is taken even if its event was cancelled, because cancelled events stay in the
        // map.
        const std::string id = Text(body["id"]);
        bool held = body["id"].IsString() && calendar.events.count(id);
        // Google keeps one event of an iCalUID in a calendar, a deleted one too.
        if (body["iCalUID"].IsString())
            for (const auto& event : calendar.events)
                held = held || event.second["iCalUID"].AsText() == body["iCalUID"].AsText();
        if (held)
            return ErrorReply(request, 409, "The requested identifier already exists.", "duplicate");
        // Insert returns the id, so the reply carries the event as stored, with the members that
        // were filled in.
        return JsonReply(request, 200, calendar.events[Insert(calendar, body)]);
    }
    if (request.method != "PUT" && request.method != "PATCH")
        return ErrorReply(request, 405, "Method Not Allowed");
    CJSONValue& stored = found->second;
    // A sequence that is sent must be above the stored one: with 2 stored, 2 is answered with 409
    // and the stored event, while 3 is accepted. A body without a sequence skips the check.
    if (body.HasMember("sequence") && body["sequence"].AsInteger(0) <= stored["sequence"].AsInteger(0))
        return JsonReply(request, 409, stored);
    // PUT starts from the body, so members it leaves out are lost; PATCH starts from the stored
    // event and changes only what the body names.
    CJSONValue event = request.method == "PUT" ? body : stored;
    if (request.method == "PATCH")
        for (const wxString& name : body.MemberNames())
            event.SetMember(name, body[name]);
    // These members belong to the server, so whatever the client sends for them is replaced by the
    // stored values.
    for (const char* kept : {"kind", "id", "iCalUID", "created"})
        event.SetMember(kept, stored[kept]);
    if (!event["status"].IsString())
        event.SetMember("status", "confirmed");
    if (!event.HasMember("sequence"))
        event.SetMember("sequence", stored["sequence"]);
    // The sequence is not raised here: the client's own stands, or the stored one when it sent
    // none.
    Touch(event, false);
    stored = event;
    return JsonReply(request, 200, stored);
}

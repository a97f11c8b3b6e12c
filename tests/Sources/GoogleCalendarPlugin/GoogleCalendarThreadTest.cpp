// The Google Calendar source's sync thread against the fake Google on loopback: finding the
// configured calendar in the account's list, learning the palette of event colours, reading
// the events page by page into the offline copy and the store, and sending new, changed and
// deleted events back.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GoogleTestKit.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"

namespace
{
// The handler tests repeat this text by hand in the section header of their configuration,
// "[Google Calendar (v3)/Work]", so a change here has to be made there as well.
const char* const c_Type = "Google Calendar (v3)";
const char* const c_ListPath = "/calendar/v3/users/me/calendarList";

// The '#' of the calendar id appears as %23 here while the '@' stays as it is. This is the escaped
// form the thread has to send, so comparing a request path with it also checks the escaping.
const char* const c_EventsPath = "/calendar/v3/calendars/team%231@group.calendar.google.com/events";
// Neither entry is called "Work", the name of the source itself, so tests that use this list have
// to set Calendar= to reach the second entry.
const char* const c_TeamList =
    R"({"items":[{"id":"ann@example.org","summary":"Ann"},{"id":"team#1@group.calendar.google.com","summary":"Team"}]})";

// The method, the target with its query and the HTTP version, without the headers. If the head
// held no line break, find would give npos and substr the whole head.
std::string RequestLine(const CScriptedHttpServer::Request& request)
{
    return request.head.substr(0, request.head.find("\r\n"));
}

// A timed event of Google's with more members ("\"name\":value,...") when given.
std::string Event(const std::string& id, const std::string& more = "", const std::string& status = "confirmed")
{
    // The id serves as the summary too, which is why a failed delete of e1 is expected to name the
    // event "e1". The extra members are pasted in as they are after a comma, so they must be valid
    // JSON members without a comma at either end. The fixed "updated" time is the base for the
    // LAST-MODIFIED expected of a series.
    return R"({"id":")" + id + R"(","status":")" + status + R"(","summary":")" + id +
           R"(","updated":"2024-03-01T10:00:00.000Z","start":{"dateTime":"2024-03-05T10:00:00Z"},)"
           R"("end":{"dateTime":"2024-03-05T11:00:00Z"})" + (more.empty() ? "" : "," + more) + "}";
}

// A page of events; with a token, the next page's.
CScriptedHttpServer::Reply Page(const std::vector<std::string>& events, const std::string& token = "")
{
    // The events are joined as raw JSON text with a comma before each one but the first, so an
    // empty list gives "items":[] and still makes a valid page.
    std::string items;
    for (const std::string& event : events)
        items += (items.empty() ? "" : ",") + event;
    // Without a token the nextPageToken member is left out altogether, and that marks the last
    // page. The token is not escaped here, so it must not hold a quote or a backslash.
    return CScriptedHttpServer::Answer(
        200, R"({"kind":"calendar#events","items":[)" + items + "]" +
                 (token.empty() ? "" : R"(,"nextPageToken":")" + token + "\"") + "}",
        "Date: Fri, 01 Mar 2024 12:00:00 GMT\r\n");
}

// The calendar "Work" of the account.
class CGoogleThreadFixture : public CGoogleSourceThreadFixture<CGoogleCalendarHandler, CGoogleCalendarThread>
{
protected:
    // "Work" is the name of the source. It shows in the title of error messages even when
    // Calendar= names some other calendar.
    CGoogleThreadFixture() : CGoogleSourceThreadFixture("Google Calendar", c_Type, "Work") {}
};

// Each case makes a new thread, lets it fetch the list and checks the URL it settled on and what
// the user was told. A list that lacks the configured calendar is still a successful request; only
// an empty list makes the call itself fail.
TEST_F(CGoogleThreadFixture, FindsTheConfiguredCalendarOrListsTheNames)
{
    // Only the first entry has a time zone, which the check of Europe/Oslo further down relies on.
    // The same scripted reply serves all the threads made until the path is scripted again.
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(
                                    200, R"({"items":[{"id":"ann@example.org","summary":"Ann","timeZone":"Europe/Oslo"},)"
                                         R"({"id":"team#1@group.calendar.google.com","summary":"Team"},)"
                                         R"({"id":"w@example.org","summary":"Work"}]})")});
    const char* const names = "Ann\nTeam\nWork\n";
    // With no setting the first calendar is taken. Names match without regard to case, and so does
    // a UID, but only in its escaped form: TEAM%231 finds the second entry, while the plain team#1
    // finds nothing. A UID also wins over the name, so Calendar=Work does not rescue that case.
    // SuppressErrors=1 does not hide this message.
    const struct
    {
        const char* lines;
        const char* url;       // "" when the calendar stays unknown
        const char* message;   // what the user is told, after the title line; "" for nothing
    } cases[] = {
        {"", "ann@example.org", ""},
        {"Calendar=work\n", "w@example.org", ""},
        {"Calendar=Anything\nUID=TEAM%231@group.calendar.google.com\n", "team%231@group.calendar.google.com", ""},
        {"Calendar=Work\nUID=team#1@group.calendar.google.com\n", "", "Unable to find the chosen calendar (Work)."},
        {"Calendar=Home\nSuppressErrors=1\n", "",
         "Unable to find the chosen calendar (Home).\n\nAvailable calendars are:\n"},
        {"Calendar=https://calendar.google.com/calendar/u/0?cid=x\n", "",
         "It seems that you have entered a URL as the calendar name.\nYou need to use one of the names below "
         "instead:\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.lines);
        // The recorder keeps what earlier cases reported, so without this the count of one message
        // would fail from the second failing case on.
        m_Recorder.Clear();
        auto thread = MakeThread(test.lines);
        // The result is the same for a calendar that is found and one that is not. Callers have to
        // look at the URL to tell the two apart.
        EXPECT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_OK);
        EXPECT_EQ(thread->GetGoogleCalendar().url, test.url);
        const auto messages = m_Recorder.Messages();
        if (*test.message)
        {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_EQ(messages[0].style, 260);
            const wxString text = messages[0].text;
            // The match starts at the closing bracket of the title line, so whatever stands before
            // it is left open. "Work" in this title is the source, even in the cases that look for
            // "Home".
            EXPECT_TRUE(text.Contains(wxString("] Google Calendar Error (Work)!\n") + test.message)) << text;
            // Every failing case ends with the full list of names, in the order of the reply and
            // one to a line, whichever of the texts came before it.
            EXPECT_TRUE(text.EndsWith(wxString(":\n") + names)) << text;
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0].text;
    }
    auto thread = MakeThread("Calendar=Ann\n");
    ASSERT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_OK);
    EXPECT_EQ(thread->GetGoogleCalendar().name, "Ann");
    EXPECT_EQ(thread->GetGoogleCalendar().timezone, "Europe/Oslo");

    // An account without calendars: a silent failure, the calendar unknown.
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, R"({"items":[]})")});
    m_Recorder.Clear();
    // A new thread is needed, as the old one already knows a calendar and could not show that the
    // URL stays empty.
    thread = MakeThread("");
    EXPECT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(thread->GetGoogleCalendar().url.IsEmpty());
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

// The colours of the reply's "event" part are matched by background to named colours, and the
// settings end up with a map from name to Google's id. The second half checks that a failed
// request leaves that map empty and does not bother the user.
TEST_F(CGoogleThreadFixture, PaletteColoursBecomeColourIds)
{
    CLogCapture capture(0x1F);
    // The replies are used in turn: the palette goes to the first thread and the 503 to the
    // second.
    m_Server.Script("/calendar/v3/colors",
                    {CScriptedHttpServer::Answer(
                         200, R"({"kind":"calendar#colors","calendar":{"1":{"background":"#ac725e"}},)"
                              R"("event":{"1":{"background":"#A4BDFC","foreground":"#1d1d1d"},)"
                              R"("5":{"background":"#123456"},"11":{"background":"#dc2127"},"4":{"background":"#ff887c"}}})"),
                     CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})")});
    auto thread = MakeThread("ColorMap/Blue=Work\n");
    EXPECT_EQ(thread->GetColors(), SOURCE_RESULT_OK);
    // Id 5 is missing, as its background #123456 has no name, and the entry of the "calendar" part
    // adds nothing. The background of id 1 is written in capitals and still finds its name, so the
    // case of the hex digits does not matter.
    const CStringMap expected = {{"Blue", "1"}, {"Bold red", "11"}, {"Red", "4"}};
    EXPECT_EQ(thread->GetSettings().colorIndexMap, expected);
    // The unknown colour must be logged, not dropped silently. Only the end of the line is
    // compared, because the text before the colon is not this test's concern.
    bool unknown = false;
    for (const auto& line : m_Recorder.LogLines())
        unknown |= line.text.EndsWith(": Unknown color definition: #123456");
    EXPECT_TRUE(unknown);
    // The count is taken before the second thread asks, since the server keeps the requests of the
    // whole test.
    ASSERT_EQ(m_Server.Requests().size(), 1U);
    EXPECT_EQ(RequestLine(m_Server.Requests()[0]), "GET /calendar/v3/colors?key=KEY-planted&pp=0 HTTP/1.1");

    // A refused palette request only logs: no message, nothing mapped.
    m_Recorder.Clear();
    thread = MakeThread("ColorMap/Blue=Work\n");
    EXPECT_EQ(thread->GetColors(), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(thread->GetSettings().colorIndexMap.empty());
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

// The query is built without sending anything: a null last-read time asks for a whole read,
// limited by the import setting, and a real one asks for the changes since then.
TEST_F(CGoogleThreadFixture, EventsQueryByImportLimitBirthdaysAndLastRead)
{
    // Oslo is an hour ahead of UTC at this moment, so 00:30 on 31 March is 23:30 on 30 March in
    // UTC. The import limits below count from the local date, the 31st, and a mix-up of the two
    // would show as a timeMin one day early.
    CScopedTimeZone zone("Europe/Oslo");
    CTestClock clock;
    clock.SetLocal(2024, 3, 31, 0, 30);   // still 30 March in UTC
    icaltimetype lastRead = icaltime_from_string("20240330T100000Z");
    // The limits go back to today, one month, six months, one year and two years. A day the target
    // month lacks becomes its last day: 31 March less one month gives 29 February in the leap year
    // 2024, and less six months gives 30 September. With a last-read time the import limit is
    // ignored, and updatedMin with showDeleted takes the place of timeMin. Ignoring birthdays adds
    // eventTypes=default to both kinds of read.
    const struct
    {
        const char* lines;
        bool incremental;
        const char* query;
    } cases[] = {
        {"", false, "&pp=0&timeZone=UTC"},
        {"importLimit=1\n", false, "&pp=0&timeZone=UTC&timeMin=2024-03-31T00:00:00.000Z"},
        {"importLimit=2\n", false, "&pp=0&timeZone=UTC&timeMin=2024-02-29T00:00:00.000Z"},
        {"importLimit=3\n", false, "&pp=0&timeZone=UTC&timeMin=2023-09-30T00:00:00.000Z"},
        {"importLimit=4\nIgnoreBirthdays=1\n", false,
         "&pp=0&timeZone=UTC&eventTypes=default&timeMin=2023-03-31T00:00:00.000Z"},
        {"importLimit=5\n", false, "&pp=0&timeZone=UTC&timeMin=2022-03-31T00:00:00.000Z"},
        {"importLimit=2\nIgnoreBirthdays=1\n", true,
         "&pp=0&timeZone=UTC&eventTypes=default&updatedMin=2024-03-30T10:00:00Z&showDeleted=true"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.lines);
        auto thread = MakeThread(test.lines);
        // The text starts with '&' because it is added to a URL that already has parameters.
        EXPECT_EQ(thread->EventsQuery(test.incremental ? lastRead : icaltime_null_time()), test.query);
    }
}

// A read of one page after another: the requests sent, what reaches the store and the offline
// copy, and the last-read time the loop is left to set.
TEST_F(CGoogleThreadFixture, PagedReadsAndTheirLimit)
{
    CLogCapture capture(0x1F);
    // The limit is 11 pages. With 11 the read ends exactly at the limit and nothing is left
    // unread, so it still counts as whole; with 13 two pages stay unread and it counts as cut
    // short.
    const struct
    {
        int pages;            // each holds one event and names the next page, but the last
        bool cutShort;        // pages were left unread
    } cases[] = {{1, false}, {11, false}, {13, true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.pages);
        m_Recorder.Clear();
        m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
        std::vector<CScriptedHttpServer::Reply> pages;
        // The tokens end in "/=", two characters that have to be escaped in a query, so a token
        // passed on unchanged would show in the request lines below. The last page has no token.
        for (int i = 1; i <= test.pages; ++i)
            pages.push_back(Page({Event("e" + std::to_string(i))}, i < test.pages ? "t" + std::to_string(i) + "/=" : ""));
        m_Server.Script(c_EventsPath, pages);
        auto thread = MakeThread("Calendar=team\nKeepOfflineCopy=1\n");
        // What the copy had: an event Google sent before, beyond any page of this read.
        std::unique_ptr<COffline> offline = std::make_unique<COffline>(thread->GetOfflineFile());
        icalcomponent* old = icalcomponent_new_from_string(
            "BEGIN:VEVENT\r\nUID:GOOGLE-EVENT-old\r\nDTSTART:20200101T100000Z\r\nDTEND:20200101T110000Z\r\n"
            "LAST-MODIFIED:20200101T000000Z\r\nSUMMARY:Old\r\nEND:VEVENT\r\n");
        // A component written to the copy counts as waiting for upload. Clearing that state makes
        // it look like an event that came from Google, which is the kind a whole read may drop; a
        // waiting one would have to be kept.
        offline->WriteComponent(old);
        offline->RemovePendingStatus(old);
        icalcomponent_free(old);
        // The server counts requests over all the cases, so each case works from its own starting
        // point.
        const size_t before = m_Server.Requests().size();
        // This sends the single list request that the count below takes off, and it must come
        // before ReadItems, which needs the calendar's URL.
        ASSERT_EQ(thread->Initialize(offline.get(), false), SOURCE_RESULT_OK);
        ASSERT_EQ(thread->GetGoogleCalendar().url, "team%231@group.calendar.google.com");
        ASSERT_EQ(thread->ReadItems(offline.get(), icaltime_null_time(), false), SOURCE_RESULT_OK);
        EXPECT_EQ(thread->WasPageLimitReached(), test.cutShort);

        const auto requests = m_Server.Requests();
        // In the case of 13 pages, 12 requests are new: one for the list and 11 for events, so 11
        // remain.
        const int sent = static_cast<int>(requests.size() - before) - 1;   // the list first
        EXPECT_EQ(sent, std::min(test.pages, CGoogleCalendarThread::c_MaxPages));
        for (int i = 0; i < sent; ++i)
        {
            const std::string base = std::string("GET ") + c_EventsPath +
                                     "?maxResults=10000&key=KEY-planted&pp=0&timeZone=UTC";
            // The first request has no pageToken and request i carries the token of page i, so the
            // second asks for t1%2F%3D. The other parameters are repeated on every page.
            EXPECT_EQ(RequestLine(requests[before + 1 + i]),
                      base + (i ? "&pageToken=t" + std::to_string(i) + "%2F%3D" : "") + " HTTP/1.1");
        }
        // Every event read reaches the store; the old one is dropped only by a whole read.
        int added = 0;
        bool oldDropped = false;
        for (const auto& component : m_Recorder.AddedComponents())
        {
            // An event that was read arrives with flags 0 and the dropped one with 0x8006, so the
            // removal does not add to the count.
            added += component.flags == 0;
            oldDropped |= component.uid == "GOOGLE-EVENT-old" && component.flags == 0x8006;
        }
        EXPECT_EQ(added, sent);
        EXPECT_EQ(oldDropped, !test.cutShort);
        // An event missing from a partial read may stand on a page that was not fetched, so it
        // must stay in the copy. Only after all pages were read does its absence mean that it is
        // gone.
        EXPECT_EQ(offline->GetComponent("GOOGLE-EVENT-old") != nullptr, test.cutShort);
        // The last event read is looked up, which shows that the pages fetched before the limit
        // are merged even when the read was cut short.
        EXPECT_NE(offline->GetComponent("GOOGLE-EVENT-e" + wxString::Format("%i", sent)), nullptr);
        bool warned = false;
        for (const auto& line : m_Recorder.LogLines())
            warned |= line.text.Contains("Loop count exceeded.");
        // The log warns as soon as the limit is met, so the case of 11 pages warns as well
        // although it left nothing unread. The log line alone therefore does not tell whether a
        // read was whole.
        EXPECT_EQ(warned, test.pages >= CGoogleCalendarThread::c_MaxPages);
    }
}

// A read that fails hands nothing on: no component, no offline merge, no LastSync.
TEST_F(CGoogleThreadFixture, FailedReadsHandNothingOn)
{
    m_Deployment.Services().SetStallSeconds(1);
    // The result tells the loop what to do next: NO_CONNECTION, for a 503 or a stall, keeps the
    // read for another try, while a 403 gives FAILED and a 200 that is not JSON gives BAD_REPLY. A
    // polling read fails without a message, since the user did not ask for it.
    const struct
    {
        const char* name;
        std::vector<CScriptedHttpServer::Reply> pages;
        bool polling;
        uint32_t result;
        const char* message;   // "" for none
    } cases[] = {
        {"second page not JSON", {Page({Event("e1")}, "t1"), CScriptedHttpServer::Answer(200, "<html>busy</html>")},
         false, SOURCE_RESULT_BAD_REPLY, "Unable to download the calendars.\nThe reply could not be read."},
        {"refused", {CScriptedHttpServer::Answer(403, R"({"error":{"message":"Rate Limit Exceeded"}})")}, false,
         SOURCE_RESULT_FAILED, "Unable to download the calendars.\nServer returned result: (0) 403"},
        {"refused while polling", {CScriptedHttpServer::Answer(403)}, true, SOURCE_RESULT_FAILED, ""},
        // Google cannot serve now: the loop keeps the read and tries again later.
        {"unavailable", {CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})")}, false,
         SOURCE_RESULT_NO_CONNECTION, "Unable to download the calendars.\nServer returned result: (0) 503"},
        // A page that stalls is a lost connection: kept for the loop's next try.
        {"stalled", {Page({Event("e1")}, "t1"), CScriptedHttpServer::Stall()}, true, SOURCE_RESULT_NO_CONNECTION, ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
        m_Server.Script(c_EventsPath, test.pages);
        auto thread = MakeThread("Calendar=Team\nKeepOfflineCopy=1\n");
        COffline offline(thread->GetOfflineFile());
        // The calendar has to be known first, or ReadItems would fail for that reason and never
        // reach the scripted pages.
        ASSERT_EQ(thread->Initialize(&offline, test.polling), SOURCE_RESULT_OK);
        // Cleared after Initialize, so that the checks below see only what the read itself
        // reported.
        m_Recorder.Clear();
        EXPECT_EQ(thread->ReadItems(&offline, icaltime_null_time(), test.polling), test.result);
        // Two of the cases deliver a good first page with e1 before the second one fails. Nothing
        // may have been passed on by then, so the events must be held back until the last page is
        // in.
        EXPECT_TRUE(m_Recorder.AddedComponents().empty());
        EXPECT_TRUE(m_Recorder.Settings().empty());
        // Were e1 merged here, the copy would hold part of a read that is going to be repeated.
        EXPECT_EQ(offline.GetComponentCount(), 0U);
        ExpectMessage(test.message);
    }

    // Without a calendar id (the list did not name the configured one) nothing is asked for,
    // and the read is not one that succeeded.
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    auto thread = MakeThread("Calendar=Elsewhere\n");
    // Initialize succeeds although the configured name is not in the list, so its result does not
    // promise that a calendar is known.
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    const size_t before = m_Server.Requests().size();
    EXPECT_EQ(thread->ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_FAILED);
    EXPECT_EQ(m_Server.Requests().size(), before);
}

// The list request and the events request each meet a 401. Each must fetch a new access token once
// and repeat itself, and neither the user nor the store may notice.
TEST_F(CGoogleThreadFixture, StaleTokenIsRenewedOnceAndTheReadRepeated)
{
    // The renewal needs a refresh token. The access token the thread starts with, TOKEN-planted,
    // does not come from this test but from the fixture.
    CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", "Google Calendar", "REFRESH-planted");
    // The one reply answers both renewals, so both hand out TOKEN-new.
    m_Server.Script("/o/oauth2/token",
                    {CScriptedHttpServer::Answer(200, R"({"access_token":"TOKEN-new","expires_in":3600})")});
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(401), CScriptedHttpServer::Answer(200, c_TeamList)});
    m_Server.Script(c_EventsPath, {CScriptedHttpServer::Answer(401), Page({Event("e1")})});
    auto thread = MakeThread("Calendar=Team\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    // Initialize has already put TOKEN-new in the cache. It is replaced by a stale one so that the
    // token sent with the events request can be told from the renewed one.
    CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Calendar", "TOKEN-stale");
    EXPECT_EQ(thread->ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_OK);
    // Path and token are joined in order of arrival, so one comparison covers the order, the
    // number of tries and the token used. The renewal itself sends no Authorization header, hence
    // the space at the end of its entries.
    std::vector<std::string> seen;
    for (const auto& request : m_Server.Requests())
        seen.push_back(request.path + " " + request.Header("Authorization"));
    const std::vector<std::string> expected = {
        std::string(c_ListPath) + " Bearer TOKEN-planted", "/o/oauth2/token ", std::string(c_ListPath) + " Bearer TOKEN-new",
        std::string(c_EventsPath) + " Bearer TOKEN-stale", "/o/oauth2/token ", std::string(c_EventsPath) + " Bearer TOKEN-new"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    // A single component shows that the repeated read did not deliver its event twice.
    ASSERT_EQ(m_Recorder.AddedComponents().size(), 1U);
    EXPECT_EQ(m_Recorder.AddedComponents()[0].uid, "GOOGLE-EVENT-e1");
}

// One page holds a daily series, a moved and a cancelled instance of it, and an instance whose
// series is not in the reply. The first two instances change their series as well as being handled
// themselves; the last has no series here to change.
TEST_F(CGoogleThreadFixture, InstancesFoldIntoTheirSeries)
{
    CLogCapture capture(0x1F);
    // The text stops inside the time string on purpose. Each use adds the time and then closes the
    // string and the object.
    const std::string instance = R"("recurringEventId":"master","originalStartTime":{"dateTime":")";
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    m_Server.Script(c_EventsPath,
                    {Page({Event("master", R"("recurrence":["RRULE:FREQ=DAILY;COUNT=5"])"),
                           Event("moved", instance + R"(2024-03-06T10:00:00Z"})"),
                           Event("gone", instance + R"(2024-03-07T10:00:00Z"})", "cancelled"),
                           Event("orphan", R"("recurringEventId":"elsewhere","originalStartTime":{"date":"2024-03-08"})")})});
    auto thread = MakeThread("Calendar=Team\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    ASSERT_EQ(thread->ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_OK);
    // Keyed by UID, so a component reported twice would be hidden by its later report. The size of
    // four shows that each event arrived under a UID of its own.
    std::map<wxString, CSourceApiRecorder::Component> store;
    for (const auto& component : m_Recorder.AddedComponents())
        store[component.uid] = component;
    ASSERT_EQ(store.size(), 4U);
    // The series starts on 5 March at 10:00 UTC and runs for five days. The moved and the
    // cancelled instance take out the 6th and the 7th by their original start times, so neither
    // day shows twice or by mistake.
    const std::string master = store["GOOGLE-EVENT-master"].ical;
    EXPECT_NE(master.find("EXDATE:20240306T100000Z"), std::string::npos) << master;
    EXPECT_NE(master.find("EXDATE:20240307T100000Z"), std::string::npos) << master;
    // Google's time is 10:00:00 and two instances were folded in, which gives 10:00:02. The later
    // time makes the changed series differ from the one Google dated.
    EXPECT_NE(master.find("LAST-MODIFIED:20240301T100002Z"), std::string::npos) << master;
    EXPECT_NE(master.find("X-TOSKAVELIN-READONLY:1"), std::string::npos) << master;
    EXPECT_EQ(store["GOOGLE-EVENT-master"].flags, 0);
    const std::string moved = store["GOOGLE-EVENT-moved"].ical;
    EXPECT_NE(moved.find("X-TOSKAVELIN-READONLY:1"), std::string::npos) << moved;
    // The original start is needed only while the instance is folded into its series, and this
    // property must not reach the store.
    EXPECT_EQ(moved.find("X-TOSKAVELIN-GOOGLE-ORIGINAL"), std::string::npos) << moved;
    // The cancelled instance is reported as a removal, with the same flags as an event deleted at
    // Google in the loop test below.
    EXPECT_EQ(store["GOOGLE-EVENT-gone"].flags, 0x8004);
    // With no series in the reply to fold into, the instance points to it by RELATED-TO and,
    // unlike the moved one, is not made read-only.
    const std::string orphan = store["GOOGLE-EVENT-orphan"].ical;
    EXPECT_NE(orphan.find("RECURRENCE-ID:20240305T100000Z"), std::string::npos) << orphan;
    EXPECT_NE(orphan.find("RELATED-TO:GOOGLE-EVENT-elsewhere"), std::string::npos) << orphan;
    EXPECT_EQ(orphan.find("X-TOSKAVELIN-READONLY"), std::string::npos) << orphan;
}

// Under the sync loop: a read cut short by the page limit keeps the last-read time, so the
// next read is a whole one again; a whole read sets it, and the next read asks for the
// changes since, in which an event deleted at Google leaves the store and the offline copy.
TEST_F(CGoogleThreadFixture, UnderTheLoopOnlyAWholeReadMovesTheLastReadTime)
{
    CLogCapture capture(0x1F);
    CTestClock clock;
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    // All twelve pages name a next one, even the last, so the read can end only by the limit of
    // 11.
    std::vector<CScriptedHttpServer::Reply> pages;
    for (int i = 1; i <= 12; ++i)
        pages.push_back(Page({Event("e" + std::to_string(i))}, "t" + std::to_string(i)));
    m_Server.Script(c_EventsPath, pages);
    m_Config = GoogleConfig("[Google Calendar (v3)/Work]\nEmail=ann@example.org\nCalendar=Team\nKeepOfflineCopy=1\n");
    CGoogleCalendarHandler handler(m_Config.get(), "Work", c_Type);
    handler.Initialize(nullptr);
    ASSERT_NE(handler.GetThread(), nullptr);
    // The loop is driven until the server has seen this many requests since the start of the test
    // and the last tray status is 0. The second condition matters because the last request arrives
    // before its reply has been handled; the check for an empty list protects back() after the
    // recorder was cleared.
    auto drive = [&](size_t requests) {
        return DriveLoop(
            clock, [&] { return handler.GetThread(); },
            [&] {
                const auto statuses = TrayStatusCodes(m_Recorder);
                return m_Server.Requests().size() >= requests && !statuses.empty() && statuses.back() == 0;
            },
            4000);
    };
    // Only requests for events are kept, and each is cut to the part from "&pp=0" up to " HTTP/".
    // The second argument of substr is a length, hence the difference of the two positions.
    auto eventQueries = [&] {
        std::vector<std::string> queries;
        for (const auto& request : m_Server.Requests())
            if (request.path == c_EventsPath)
            {
                const std::string line = RequestLine(request);
                queries.push_back(line.substr(line.find("&pp=0"), line.find(" HTTP/") - line.find("&pp=0")));
            }
        return queries;
    };

    ASSERT_TRUE(handler.Read());
    // Twelve requests are the calendar list and 11 pages. The totals of 13 and 14 further down
    // allow one request for each later read, so the list must not be fetched again.
    ASSERT_TRUE(drive(12));
    EXPECT_TRUE(icaltime_is_null_time(handler.GetLastReadTime()));
    EXPECT_EQ(eventQueries().size(), 11U);

    // The new script replaces the page left over from the first read. Without e3 to e12 in it, the
    // read has something to drop.
    m_Server.Script(c_EventsPath, {Page({Event("e1"), Event("e2")})});
    m_Recorder.Clear();
    ASSERT_TRUE(handler.Read());
    ASSERT_TRUE(drive(13));
    // No updatedMin: the read that was cut short left the last-read time null, so this one is
    // whole again.
    EXPECT_EQ(eventQueries().back(), "&pp=0&timeZone=UTC");
    // Kept before the clock moves on, so the poll's query can be checked against the time of this
    // read and not the time of the poll.
    const icaltimetype lastRead = handler.GetLastReadTime();
    EXPECT_FALSE(icaltime_is_null_time(lastRead));
    // The whole read dropped what it no longer holds.
    EXPECT_EQ(CTempDir::ReadFile(handler.GetOfflineCopy()).find("GOOGLE-EVENT-e3"), std::string::npos);

    // With showDeleted, Google reports a deleted event as "cancelled". The reply does not mention
    // e1, which must not be taken for a deletion in a read of changes.
    m_Server.Script(c_EventsPath, {Page({Event("e2", "", "cancelled")})});
    m_Recorder.Clear();
    clock.AdvanceSeconds(60);
    // What the poll timer queues (an explicit read starts over with a whole one).
    handler.CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, CIcalComponentArray());
    ASSERT_TRUE(drive(14));
    EXPECT_EQ(eventQueries().back(), "&pp=0&timeZone=UTC&updatedMin=" +
                                         std::string(CGoogleCalendarConvert::FormatTime(lastRead, nullptr).utf8_str()) +
                                         "&showDeleted=true");
    bool removed = false;
    for (const auto& component : m_Recorder.AddedComponents())
        removed |= component.uid == "GOOGLE-EVENT-e2" && component.flags == 0x8004;
    EXPECT_TRUE(removed);
    // e2 is gone because it was reported as cancelled, and e1 stays although the reply left it
    // out. Dropping what a reply lacks is right only after a whole read.
    const std::string copy = CTempDir::ReadFile(handler.GetOfflineCopy());
    EXPECT_EQ(copy.find("GOOGLE-EVENT-e2"), std::string::npos) << copy;
    EXPECT_NE(copy.find("GOOGLE-EVENT-e1"), std::string::npos) << copy;
    handler.SetEnabled(false);

    capture.Flush();
    // Both places a log line can end up in are searched, after the capture has been flushed, so
    // that a secret in either of them is found.
    const wxString logged = capture.All() + m_Recorder.LogText();
    for (const char* secret : {"KEY-planted", "TOKEN-planted", "dep-secret"})
        EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret;
}

// An event as read from the calendar "Team" (its edit path that calendar's own), owned by the
// caller; more: members of the event's JSON.
icalcomponent* ReadEvent(CGoogleCalendarThread& thread, const std::string& id, const std::string& more = "")
{
    // The thread must have been initialized, as the calendar's URL goes into the event's edit
    // path. An empty URL would give an event that cannot be matched to its calendar when it is
    // written or deleted.
    return CGoogleCalendarConvert::ToIcalEventComponent(CJSONValue::Parse(Event(id, more)), nullptr,
                                                        thread.GetGoogleCalendar().url, thread.GetSettings(), "",
                                                        CJSONValue());
}

// Each case uploads one event and follows the outcome through the request, the report to the
// editors, the store and the saved offline copy. These have to agree, or an event could be lost or
// sent twice.
TEST_F(CGoogleThreadFixture, UploadsGoToTheirOwnAddressesAndTheServersCopyIsTaken)
{
    const std::string eventPath = std::string(c_EventsPath) + "/";
    // An event with Google's edit path goes to its own address, by PUT or, when it has attendees,
    // by PATCH. One without such a path, or with the path of another calendar, is new here and is
    // sent by POST to the calendar. A 503 gives NO_CONNECTION, unlike a 400, as the server may
    // take the event later.
    const struct
    {
        const char* name;
        const char* method;
        std::string path;
        CScriptedHttpServer::Reply reply;
        uint32_t result;
        const char* message;   // "" for none
    } cases[] = {
        {"new", "POST", c_EventsPath, CScriptedHttpServer::Answer(200, Event("new1")), SOURCE_RESULT_OK, ""},
        {"changed", "PUT", eventPath + "e1", CScriptedHttpServer::Answer(200, Event("e1")), SOURCE_RESULT_OK, ""},
        {"with attendees", "PATCH", eventPath + "e2", CScriptedHttpServer::Answer(200, Event("e2")), SOURCE_RESULT_OK,
         ""},
        {"of another calendar", "POST", c_EventsPath, CScriptedHttpServer::Answer(200, Event("new2")),
         SOURCE_RESULT_OK, ""},
        {"conflict", "PUT", eventPath + "e1", CScriptedHttpServer::Answer(409, Event("e1")), SOURCE_RESULT_FAILED,
         "The event cannot be uploaded to the Google Calendar due to a conflict."},
        {"refused", "POST", c_EventsPath, CScriptedHttpServer::Answer(400, R"({"error":{"message":"Invalid Value"}})"),
         SOURCE_RESULT_FAILED, "Unable to upload the event: Local\nServer returned result: (0) 400"},
        {"unavailable", "POST", c_EventsPath, CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})"),
         SOURCE_RESULT_NO_CONNECTION, "Unable to upload the event: Local\nServer returned result: (0) 503"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
        m_Server.Script(test.path, {test.reply});
        auto thread = MakeThread("Calendar=Team\nKeepOfflineCopy=1\n");
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        COffline offline(thread->GetOfflineFile());
        icalcomponent* event = nullptr;
        // The name of the case also picks the event to build and the store contents to expect, so
        // renaming a case means changing the comparisons below too.
        const std::string name = test.name;
        if (name == "changed" || name == "conflict")
            event = ReadEvent(*thread, "e1");
        else if (name == "with attendees")
            event = ReadEvent(*thread, "e2", R"("attendees":[{"email":"bo@example.org"}])");
        else
        {
            event = icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:local-1\r\nSUMMARY:Local\r\n"
                                                  "DTSTART:20240305T100000Z\r\nDTEND:20240305T110000Z\r\nEND:VEVENT\r\n");
            // The property holds the calendar and the event's address there, parted by '|'. As the
            // calendar is not the thread's own, the address must not be used for the upload.
            if (name == "of another calendar")
                CGoogleConvert::CreateXProperty(event, "X-TOSKAVELIN-GOOGLE-EDIT",
                                                "other@example.org|" + m_Server.Url("/calendar/v3/calendars/"
                                                                                    "other@example.org/events/x1"));
        }
        ASSERT_NE(event, nullptr);
        // The event is put in the copy as waiting before it is sent, so a failed upload leaves it
        // there for a later try.
        offline.WriteComponent(event);
        // Taken before the upload, because Google's copy comes back under another UID: local-1
        // becomes GOOGLE-EVENT-new1.
        const wxString uid = CPluginHandler::GetGuid(event);
        m_Recorder.Clear();
        const size_t before = m_Server.Requests().size();
        EXPECT_EQ(thread->WriteItems(event, &offline, false), test.result);
        const auto requests = m_Server.Requests();
        // Exactly one request: neither the 409 nor the 503 is answered by another try within the
        // same call.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(RequestLine(requests.back()),
                  std::string(test.method) + " " + test.path + "?key=KEY-planted HTTP/1.1");
        EXPECT_EQ(requests.back().Header("Content-Type"), "application/json");
        // Only an existing event's body names its id.
        EXPECT_EQ(requests.back().body.find("\"id\"") != std::string::npos, test.method != std::string("POST"))
            << requests.back().body;

        // The editors hear of the outcome under the sent UID.
        const auto written = m_Recorder.WrittenReports();
        ASSERT_EQ(written.size(), 1U);
        EXPECT_EQ(written[0].success, test.result == SOURCE_RESULT_OK);
        EXPECT_EQ(written[0].id, uid);
        std::map<wxString, int> store;
        for (const auto& component : m_Recorder.AddedComponents())
            store[component.uid] = component.flags;
        // A new event changes its UID, so the local one is removed (0x8004) and Google's is added
        // (0x12). A changed one is only replaced. In a conflict the server's copy is taken as
        // well, but with 0x8012. For the two refused cases the map stays empty and the store is
        // left alone.
        std::map<wxString, int> expected;
        if (name == "new")
            expected = {{"local-1", 0x8004}, {"GOOGLE-EVENT-new1", 0x12}};
        else if (name == "of another calendar")
            expected = {{"local-1", 0x8004}, {"GOOGLE-EVENT-new2", 0x12}};
        else if (name == "changed")
            expected = {{"GOOGLE-EVENT-e1", 0x12}};
        else if (name == "with attendees")
            expected = {{"GOOGLE-EVENT-e2", 0x12}};
        else if (name == "conflict")
            expected = {{"GOOGLE-EVENT-e1", 0x8012}};
        EXPECT_EQ(store, expected);
        // The server's copy is in the offline copy without waiting for upload; a refused one
        // still waits.
        offline.SaveChanges(false);
        const std::string saved = CTempDir::ReadFile(thread->GetOfflineFile().GetFullPath());
        // The conflict is not among these: it fails for the user, yet the server's copy has
        // replaced the local change, so nothing is left to send.
        const bool refused = name == "refused" || name == "unavailable";
        EXPECT_EQ(saved.find("UPLOAD-PENDING") != std::string::npos, refused) << saved;
        EXPECT_EQ(saved.find("UID:local-1") != std::string::npos, refused) << saved;
        ExpectMessage(test.message);
        // WriteItems does not take over the event, so the test has to free it.
        icalcomponent_free(event);
    }
}

// Three reasons to refuse an operation before any request is made: no known calendar, a component
// that is not an event, and an event Google never had.
TEST_F(CGoogleThreadFixture, WritesThatCannotGoSendNothing)
{
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    auto thread = MakeThread("Calendar=Elsewhere\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:local-1\r\nDTSTART:20240305T100000Z\r\nEND:VEVENT\r\n");
    icalcomponent* task = icalcomponent_new_from_string("BEGIN:VTODO\r\nUID:t1\r\nEND:VTODO\r\n");
    const size_t before = m_Server.Requests().size();
    m_Recorder.Clear();
    // No calendar id: a silent write says nothing, an ordinary one tells the user.
    EXPECT_EQ(thread->WriteItems(event, nullptr, true), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    // The last argument is the silent flag. The result is the same in both calls and only the
    // message differs.
    EXPECT_EQ(thread->WriteItems(event, nullptr, false), SOURCE_RESULT_FAILED);
    ASSERT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("the target calendar hasn't been defined."));
    EXPECT_EQ(thread->RemoveItems(event), SOURCE_RESULT_FAILED);
    // A task, and an event that was never uploaded, in a calendar that is known.
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    thread = MakeThread("Calendar=Team\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    // Taken after the second Initialize, which sends a list request of its own.
    const size_t known = m_Server.Requests().size();
    m_Recorder.Clear();
    EXPECT_EQ(thread->WriteItems(task, nullptr, false), SOURCE_RESULT_FAILED);
    // The event has no edit path, so there is no address to send a DELETE to, although the
    // calendar is known now.
    EXPECT_EQ(thread->RemoveItems(event), SOURCE_RESULT_FAILED);
    EXPECT_EQ(m_Server.Requests().size(), known);
    // The one request since the first count is the list fetched by the second Initialize. So the
    // two writes and the removal tried without a calendar sent nothing.
    EXPECT_EQ(known, before + 1);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    EXPECT_TRUE(m_Recorder.WrittenReports().empty());
    icalcomponent_free(event);
    icalcomponent_free(task);
}

// The deleteNotifications setting decides the sendUpdates parameter of the DELETE request. One of
// its values also looks at whether the event has started.
TEST_F(CGoogleThreadFixture, DeletesTellWhomTheUserChose)
{
    // The clock stands at noon in Oslo, which is 11:00 UTC. The events start an hour before or
    // after that by the local clock, so a start of 11:00 read as UTC would be equal to the present
    // time and not in the past.
    CScopedTimeZone zone("Europe/Oslo");
    CTestClock clock;
    clock.SetLocal(2024, 3, 5, 12, 0);
    const std::string path = std::string(c_EventsPath) + "/e1";
    // Settings 0, 1 and 3 each give a fixed value. Setting 2 sends "none" for an event in the
    // past, and for one to come it leaves the parameter out, so Google's own default applies.
    const struct
    {
        int setting;
        bool past;
        const char* query;
    } cases[] = {
        {0, false, "&sendUpdates=all"},         {1, false, "&sendUpdates=externalOnly"},
        {2, true, "&sendUpdates=none"},         {2, false, ""},
        {3, false, "&sendUpdates=none"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.setting << " " << test.past);
        m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
        m_Server.Script(path, {CScriptedHttpServer::Answer(204)});
        auto thread = MakeThread("Calendar=Team\ndeleteNotifications=" + std::to_string(test.setting) + "\n");
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        // Its start, 11:00 or 13:00 in local wall-clock time.
        icalcomponent* event = CGoogleCalendarConvert::ToIcalEventComponent(
            CJSONValue::Parse(R"({"id":"e1","summary":"One","start":{"dateTime":"2024-03-05T)" +
                              std::string(test.past ? "11" : "13") + R"(:00:00","timeZone":"Europe/Oslo"}})"),
            nullptr, thread->GetGoogleCalendar().url, thread->GetSettings(), "", CJSONValue());
        ASSERT_NE(event, nullptr);
        m_Recorder.Clear();
        EXPECT_EQ(thread->RemoveItems(event), SOURCE_RESULT_OK);
        EXPECT_EQ(RequestLine(m_Server.Requests().back()),
                  "DELETE " + path + "?key=KEY-planted" + test.query + " HTTP/1.1");
        // A deletion is reported to the editors like a written event, once and with success.
        ASSERT_EQ(m_Recorder.WrittenReports().size(), 1U);
        EXPECT_TRUE(m_Recorder.WrittenReports()[0].success);
        icalcomponent_free(event);
    }
}

// An event Google no longer has (deleted there, or never known to it) is deleted: the editor
// hears that the removal is done and the user is shown nothing; any other refusal is told.
TEST_F(CGoogleThreadFixture, DeletingAnEventGoogleNoLongerHasIsDone)
{
    const std::string path = std::string(c_EventsPath) + "/e1";
    // 410 and 404 both mean that the event is not there, which is what the deletion was meant to
    // reach, so they count as success. A 403 leaves the event at Google and must be told.
    const struct
    {
        int status;
        uint32_t result;
    } cases[] = {{410, SOURCE_RESULT_OK}, {404, SOURCE_RESULT_OK}, {403, SOURCE_RESULT_FAILED}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.status);
        m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
        m_Server.Script(path, {CScriptedHttpServer::Answer(test.status, R"({"error":{"message":"Gone or not"}})",
                                                           "Content-Type: application/json\r\n")});
        auto thread = MakeThread("Calendar=Team\n");
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        icalcomponent* event = ReadEvent(*thread, "e1");
        m_Recorder.Clear();
        EXPECT_EQ(thread->RemoveItems(event), test.result);
        EXPECT_EQ(m_Server.Requests().back().method, "DELETE");
        ASSERT_EQ(m_Recorder.WrittenReports().size(), 1U);
        EXPECT_EQ(m_Recorder.WrittenReports()[0].success, test.result == SOURCE_RESULT_OK);
        // The report carries the UID with its prefix, while the address of the request uses
        // Google's bare id, e1.
        EXPECT_EQ(m_Recorder.WrittenReports()[0].id, "GOOGLE-EVENT-e1");
        // The event's title stands in the message. It reads "e1" because the test events use their
        // id as the summary.
        ExpectMessage(test.result == SOURCE_RESULT_OK ? "" : "Unable to delete the event: e1");
        icalcomponent_free(event);
    }
}

// Under the sync loop: an event Google refuses to take stays waiting in the offline copy, and
// the next whole read sends it again; then the store and the copy hold Google's copy only.
TEST_F(CGoogleThreadFixture, UnderTheLoopARefusedEventIsSentAgainAfterTheNextRead)
{
    CTestClock clock;
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    // The events' address answers the upload, the read, then the upload sent again.
    m_Server.Script(c_EventsPath, {CScriptedHttpServer::Answer(400), Page({Event("e1")}),
                                   CScriptedHttpServer::Answer(200, Event("new1"))});
    m_Config = GoogleConfig("[Google Calendar (v3)/Work]\nEmail=ann@example.org\nCalendar=Team\nKeepOfflineCopy=1\n");
    CGoogleCalendarHandler handler(m_Config.get(), "Work", c_Type);
    handler.Initialize(nullptr);
    ASSERT_NE(handler.GetThread(), nullptr);
    // The thread is asked for anew through the handler on each call, and the condition is given by
    // the caller, since this test waits for reports and file contents and not for a number of
    // requests.
    auto drive = [&](const std::function<bool()>& done) {
        return DriveLoop(clock, [&] { return handler.GetThread(); }, done, 4000);
    };
    icalcomponent* local = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:local-1\r\nSUMMARY:Local\r\nDTSTART:20240305T100000Z\r\n"
        "DTEND:20240305T110000Z\r\nLAST-MODIFIED:20240301T000000Z\r\nEND:VEVENT\r\n");
    // The component is freed right after this call, before the loop has been seen to send it, so
    // the handler must not depend on the caller's component.
    ASSERT_TRUE(handler.Write(CIcalComponentArray{local}));
    icalcomponent_free(local);
    ASSERT_TRUE(drive([&] { return !m_Recorder.WrittenReports().empty(); }));
    EXPECT_FALSE(m_Recorder.WrittenReports()[0].success);
    // The failure may be reported before the copy is saved, so the file needs a wait of its own.
    // Starting the read any sooner would not show that the event was kept on disk.
    ASSERT_TRUE(drive([&] { return CTempDir::ReadFile(handler.GetOfflineCopy()).find("UID:local-1") != std::string::npos; }));

    ASSERT_TRUE(handler.Read());
    // The read itself makes no report of a written event. The second report can come only from the
    // upload that follows it.
    ASSERT_TRUE(drive([&] { return m_Recorder.WrittenReports().size() >= 2; }));
    EXPECT_TRUE(m_Recorder.WrittenReports()[1].success);
    // The report still names the local UID, the one the editor knows, although Google has given
    // the event the id new1.
    EXPECT_EQ(m_Recorder.WrittenReports()[1].id, "local-1");
    std::vector<std::string> methods;
    for (const auto& request : m_Server.Requests())
        if (request.path == c_EventsPath)
            methods.push_back(request.method);
    // The GET comes before the second POST: the waiting event survives the merge of a whole read
    // that does not contain it and is sent afterwards.
    EXPECT_EQ(methods, (std::vector<std::string>{"POST", "GET", "POST"}));
    // Both conditions are checked on the same reading of the file, so a copy holding both events,
    // or neither, does not end the wait.
    ASSERT_TRUE(drive([&] {
        const std::string copy = CTempDir::ReadFile(handler.GetOfflineCopy());
        return copy.find("UID:local-1") == std::string::npos && copy.find("GOOGLE-EVENT-new1") != std::string::npos;
    }));
    EXPECT_EQ(CTempDir::ReadFile(handler.GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);
    handler.SetEnabled(false);
}

// Two new events written together, the first meeting a refused token and a sign-in that fails:
// both editors hear now, once, that their events are not written (the second, not tried, is
// kept too); a removal stopped so tells the same.
TEST_F(CGoogleThreadFixture, ABatchStoppedByAFailedSignInTellsEachOfItsEventsOnce)
{
    // With a refresh token in the cache the 401 leads to a renewal, and it is this renewal that
    // fails.
    CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", "Google Calendar", "REFRESH-planted");
    // One failed renewal is meant for the batch of writes and one for the batch of removals.
    m_Server.Script("/o/oauth2/token", {CScriptedHttpServer::Answer(500, R"({"error":"backend_error"})"),
                                        CScriptedHttpServer::Answer(500, R"({"error":"backend_error"})")});
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, c_TeamList)});
    m_Server.Script(c_EventsPath, {CScriptedHttpServer::Answer(401)});
    // Only e1 has a reply. The batch has to stop there, so no request for e2 is expected.
    m_Server.Script(std::string(c_EventsPath) + "/e1", {CScriptedHttpServer::Answer(401)});
    auto thread = MakeThread("Calendar=Team\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    const auto event = [](const char* uid) {
        return icalcomponent_new_from_string((std::string("BEGIN:VEVENT\r\nUID:") + uid +
                                              "\r\nDTSTART:20240305T100000Z\r\nDTEND:20240305T110000Z\r\nEND:VEVENT\r\n")
                                                 .c_str());
    };
    // Reduces the reports to success and UID in the order they came, so one comparison finds a
    // missing report, a doubled one and a wrong order.
    const auto told = [&] {
        std::vector<std::pair<bool, wxString>> reports;
        for (const auto& report : m_Recorder.WrittenReports())
            reports.emplace_back(report.success, report.id);
        return reports;
    };
    icalcomponent* one = event("local-1");
    icalcomponent* two = event("local-2");
    m_Recorder.Clear();
    // The result names the failed sign-in and not a plain failure, so the caller can tell that the
    // events themselves were not refused.
    EXPECT_EQ(thread->WriteItems(CIcalComponentArray{one, two}, nullptr, false), SOURCE_RESULT_AUTH_REFUSED);
    // local-2 was never sent, but its editor would wait for an answer if only the first event were
    // reported.
    EXPECT_EQ(told(), (std::vector<std::pair<bool, wxString>>{{false, "local-1"}, {false, "local-2"}}));
    icalcomponent* gone = ReadEvent(*thread, "e1");
    icalcomponent* alsoGone = ReadEvent(*thread, "e2");
    // Clears the two reports of the writes, so the next comparison holds those of the removals
    // alone.
    m_Recorder.Clear();
    EXPECT_EQ(thread->RemoveItems(CIcalComponentArray{gone, alsoGone}), SOURCE_RESULT_AUTH_REFUSED);
    EXPECT_EQ(told(),
              (std::vector<std::pair<bool, wxString>>{{false, "GOOGLE-EVENT-e1"}, {false, "GOOGLE-EVENT-e2"}}));
    // Neither batch call takes over its components, whether or not they were tried, so all four
    // are freed here.
    for (icalcomponent* component : {one, two, gone, alsoGone})
        icalcomponent_free(component);
}
}   // namespace

// The functions for calendar sources as the application defines them: staging from many
// threads, time offsets and zones, digests, password encoding, URL encoding, network
// parameters, the start-up delay and the OAuth launch.
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/regex.h>

#include "Application/Control/AnnouncedItems.h"
#include "Application/Core/Clock.h"
#include "ControlWindowFixture.h"
#include "Application/Core/Log.h"
#include "Application/Model/PasswordManager.h"
#include "LogCapture.h"

namespace
{
// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class SourceFunctionsTest : public ControlWindowFixture
{
};

TEST_F(SourceFunctionsTest, ComponentsAddedFromEightThreadsAtOnceAllLandInTheStaging)
{
    CCalendarHandler* work = AddCalendar("Work");
    const int perThread = 40;
    // A start gate: each thread counts itself in and spins until all eight are there, so the calls
    // overlap instead of running one thread after another.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < 8)
                std::this_thread::yield();
            for (int i = 0; i < perThread; ++i)
            {
                // Thread and index together make the uid unique, such as t3-17, so 8 x 40 = 320
                // different items are staged and none replaces another.
                const std::string uid = "t" + std::to_string(t) + "-" + std::to_string(i);
                Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:" + uid + "\nDTSTART:20251221T100000Z"), work,
                                        0);
            }
        });
    }
    // The store is read only after every thread has ended, so the checks below see the final
    // state.
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_TRUE(m_Store->GetAllComponents().empty()) << "staged, not flushed";
    for (int t = 0; t < 8; ++t)
    {
        for (int i = 0; i < perThread; ++i)
        {
            // Builds the same uid as the threads did. GetComponent finds an item that is still
            // staged, while GetAllComponents above does not list it.
            const wxString uid = wxString::Format("t%i-%i", t, i);
            CalendarComponent* staged = m_Store->GetComponent(uid);
            ASSERT_NE(nullptr, staged) << uid;
            EXPECT_EQ(CHandlerArray{work}, staged->handlers);
        }
    }
    EXPECT_EQ(CClock::NowSeconds(), m_Store->GetLastAddTime());
}

TEST_F(SourceFunctionsTest, NullComponentOrHandlerChangesNothing)
{
    // Kept in a variable because the refused call does not take it over: the test still reads its
    // uid and frees it at the end. Components that are accepted elsewhere are not freed by the
    // caller.
    icalcomponent* component = ParseComponent("VEVENT", "UID:kept\nDTSTART:20251221T100000Z");
    Toskavelin_AddComponent(component, nullptr, 0);
    Toskavelin_AddComponent(nullptr, AddCalendar("Work"), 0);
    EXPECT_EQ(nullptr, m_Store->GetComponent("kept"));
    // Still 0, so a refused call does not count as an addition either.
    EXPECT_EQ(0, m_Store->GetLastAddTime());
    EXPECT_EQ("kept", std::string(icalcomponent_get_uid(component))) << "the caller still owns it";
    icalcomponent_free(component);
}

TEST_F(SourceFunctionsTest, AnnouncedCountStagesNothingAndTheItemsThatFollowLand)
{
    CCalendarHandler* work = AddCalendar("Work");
    // An announcement without a calendar and one of zero items are both accepted and have no
    // effect on what follows.
    Toskavelin_ExpectComponents(nullptr, 10);
    Toskavelin_ExpectComponents(work, 0);
    Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:before\nDTSTART:20251221T100000Z"), work, 0);
    // Announced when one item is already staged, to show that the announcement neither drops that
    // item nor adds placeholders for the 200 to come.
    Toskavelin_ExpectComponents(work, 200);
    EXPECT_EQ(0u, m_Store->GetAllComponents().size());
    for (int i = 0; i < 200; ++i)
        Toskavelin_AddComponent(
            ParseComponent("VEVENT", "UID:after" + std::to_string(i) + "\nDTSTART:20251221T100000Z"), work, 0);
    EXPECT_NE(nullptr, m_Store->GetComponent("before"));
    EXPECT_NE(nullptr, m_Store->GetComponent("after199"));
    bool success = false;
    (void)m_Store->FlushComponents(success);
    // One item from before the announcement and 200 after it: only the flush moves them from the
    // staging into the list that was empty above.
    EXPECT_EQ(201u, m_Store->GetAllComponents().size());
}

// Whether a calendar still has announced items to hand over: until each is staged (through
// either staging function) or the calendar's pass ends, ok or offline; another calendar's
// stagings and ends leave it waiting.
TEST_F(SourceFunctionsTest, AnnouncedItemsArePendingUntilStagedOrThePassEnds)
{
    // 'a' announces n items, 's' stages n through Toskavelin_AddComponent, 'p' stages n
    // prepared ones, 'e' reports status n; "-" is no calendar at all.
    struct Step
    {
        char op;
        const char* calendar;
        // A count for 'a', 's' and 'p' but a status for 'e': there 2 means the pass has begun and
        // leaves the items pending, while 0 and 1 end it.
        int n;
    };
    struct Row
    {
        const char* name;
        std::vector<Step> steps;
        bool pending;
    };
    // The last row shows that surplus stagings are not saved up. One item is announced and two are
    // staged, which leaves nothing waiting rather than minus one, so the next announcement of one
    // is pending again. With a running balance of 1 - 2 + 1 = 0 it would not be.
    const Row rows[] = {
        {"nothing announced", {{'s', "Work", 1}}, false},
        {"none announced", {{'a', "Work", 0}}, false},
        {"no calendar", {{'a', "-", 3}}, false},
        {"announced", {{'a', "Work", 2}}, true},
        {"one of two staged", {{'a', "Work", 2}, {'s', "Work", 1}}, true},
        {"both staged", {{'a', "Work", 2}, {'s', "Work", 2}}, false},
        {"both staged, one prepared", {{'a', "Work", 2}, {'p', "Work", 1}, {'s', "Work", 1}}, false},
        {"both prepared", {{'a', "Work", 2}, {'p', "Work", 2}}, false},
        {"announced twice", {{'a', "Work", 1}, {'a', "Work", 1}, {'s', "Work", 1}}, true},
        {"the pass began", {{'a', "Work", 2}, {'e', "Work", 2}}, true},
        {"the pass ended", {{'a', "Work", 2}, {'e', "Work", 0}}, false},
        {"the pass ended offline", {{'a', "Work", 2}, {'e', "Work", 1}}, false},
        {"another calendar's pass ended", {{'a', "Work", 2}, {'e', "Home", 0}}, true},
        {"another calendar's items", {{'a', "Work", 1}, {'s', "Home", 1}, {'p', "Home", 1}}, true},
        {"one of two calendars done", {{'a', "Work", 1}, {'a', "Home", 1}, {'s', "Work", 1}}, true},
        {"both calendars done", {{'a', "Work", 1}, {'a', "Home", 1}, {'s', "Work", 1}, {'e', "Home", 0}}, false},
        {"staged past the count", {{'a', "Work", 1}, {'s', "Work", 2}, {'a', "Work", 1}}, true},
    };
    CCalendarHandler* work = AddCalendar("Work");
    CCalendarHandler* home = AddCalendar("Home");
    // Runs on across all rows, so each item has a new uid and no row stages an item of an earlier
    // row again.
    int uid = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The announcements are kept outside the fixture's objects, so each row must start by
        // dropping those of the row before.
        CAnnouncedItems::Forget();
        for (const Step& step : row.steps)
        {
            // "-" matches neither name and gives a null handler. A status step does not use the
            // handler: it passes the calendar's name.
            CCalendarHandler* handler =
                std::strcmp(step.calendar, "Work") == 0 ? work : std::strcmp(step.calendar, "Home") == 0 ? home : nullptr;
            if (step.op == 'a')
                Toskavelin_ExpectComponents(handler, static_cast<size_t>(step.n));
            else if (step.op == 'e')
                Toskavelin_SetTrayStatus(step.n, step.calendar);
            // For 'a' and 'e' the condition fails at once, so their n never creates items.
            for (int i = 0; i < step.n && (step.op == 's' || step.op == 'p'); ++i)
            {
                icalcomponent* item =
                    ParseComponent("VEVENT", "UID:u" + std::to_string(++uid) + "\nDTSTART:20251221T100000Z");
                if (step.op == 's')
                    Toskavelin_AddComponent(item, handler, 0);
                else
                    Toskavelin_AddPrepared(Toskavelin_PrepareComponent(item, handler, 0));
            }
        }
        // Asks about all calendars together: one calendar with items left is enough for true.
        EXPECT_EQ(row.pending, CAnnouncedItems::AnyPending());
    }
    // The last row ends with an item pending; dropping it keeps it from reaching a later test.
    CAnnouncedItems::Forget();
    EXPECT_FALSE(CAnnouncedItems::AnyPending());
}

TEST_F(SourceFunctionsTest, CalendarTimeOffsetMovesTheItem)
{
    struct Row
    {
        const char* name;
        // In minutes, and it may be negative: -90 takes 10:00 to 08:30.
        int offset;
        std::string lines;
        std::string start, end, rule;   // expected after staging
    };
    // In the weekday row the item starts on Monday 22 December at 23:30. An hour later is 00:30 on
    // Tuesday, so BYDAY has to go from MO to TU, or the rule would no longer match its own start.
    // A date without a time of day has nothing to shift and stays.
    const Row rows[] = {
        {"hour later", 60, "DTSTART:20251221T100000Z\nDTEND:20251221T110000Z", "20251221T110000Z", "20251221T120000Z",
         "<none>"},
        {"no offset", 0, "DTSTART:20251221T100000Z\nDTEND:20251221T110000Z", "20251221T100000Z", "20251221T110000Z",
         "<none>"},
        {"zoned, back", -90, "DTSTART;TZID=Europe/Helsinki:20251221T100000", "20251221T083000", "<none>", "<none>"},
        {"over midnight moves the weekday", 60, "DTSTART:20251222T233000Z\nRRULE:FREQ=WEEKLY;BYDAY=MO",
         "20251223T003000Z", "<none>", "FREQ=WEEKLY;BYDAY=TU"},
        {"all-day stays", 60, "DTSTART;VALUE=DATE:20251221", "20251221", "<none>", "<none>"},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        // A calendar of its own for each row, so one row's offset cannot act on another row's
        // item.
        CCalendarHandler* handler = AddCalendar(wxString::Format("Cal%i", n));
        handler->SetTimeOffset(row.offset);
        // n is raised only here, after the calendar's name was made from it, so Cal0 goes with
        // offset-0.
        const std::string uid = "offset-" + std::to_string(n++);
        Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:" + uid + "\n" + row.lines), handler, 0);
        CalendarComponent* staged = m_Store->GetComponent(uid);
        ASSERT_NE(nullptr, staged) << row.name;
        EXPECT_EQ(row.start, PropertyText(staged->component, ICAL_DTSTART_PROPERTY)) << row.name;
        EXPECT_EQ(row.end, PropertyText(staged->component, ICAL_DTEND_PROPERTY)) << row.name;
        EXPECT_EQ(row.rule, PropertyText(staged->component, ICAL_RRULE_PROPERTY)) << row.name;
    }
}

// A zone with a single STANDARD part whose offsets before and after are equal, so the offset is
// the same on any date and no daylight time interferes. The parsed component is handed to the
// caller.
icalcomponent* ZoneComponent(const std::string& tzid, const std::string& offset)
{
    const std::string text = "BEGIN:VTIMEZONE\nTZID:" + tzid +
                             "\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:" + offset +
                             "\nTZOFFSETTO:" + offset + "\nEND:STANDARD\nEND:VTIMEZONE\n";
    return icalparser_parse_string(text.c_str());
}

// The zone's offset from UTC in seconds, positive to the east, at a fixed moment. dst is filled by
// the call and not used.
int UtcOffsetOn(icaltimezone* zone)
{
    icaltimetype time = icaltime_from_string("20250601T120000");
    int dst = 0;
    return icaltimezone_get_utc_offset(zone, &time, &dst);
}

TEST_F(SourceFunctionsTest, TimeZoneAddedTwiceKeepsTheFirst)
{
    // Two definitions share a TZID but differ in offset, so the offset found later tells which one
    // was kept: 7200 seconds for the first, 18000 for the second.
    Toskavelin_AddTimeZone(ZoneComponent("Test/Twice", "+0200"));
    Toskavelin_AddTimeZone(ZoneComponent("Test/Twice", "+0500"));
    Toskavelin_AddTimeZone(nullptr);
    icaltimezone* zone = Toskavelin_FindTimeZone("Test/Twice");
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(2 * 3600, UtcOffsetOn(zone));

    EXPECT_EQ(nullptr, Toskavelin_FindTimeZone("Test/Unknown"));
    EXPECT_EQ(nullptr, Toskavelin_FindTimeZone(""));
    icalcomponent* event = ParseComponent("VEVENT", "UID:z\nDTSTART;TZID=Test/Twice:20250601T120000");
    // The same pointer, not just an equal zone: the event's TZID leads to the zone that was added
    // above.
    EXPECT_EQ(zone, Toskavelin_CheckForTimeZone(event));
    // The lookup only reads the event, so the test frees it.
    icalcomponent_free(event);
}

TEST_F(SourceFunctionsTest, Md5DigestsAreLowercaseHex)
{
    // The last row gives its length explicitly, because a string made from the bare literal would
    // end at the zero byte and hold only "a". The digest has to cover all three bytes.
    const std::pair<std::string, const char*> rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& row : rows)
    {
        // Starts with text in it, to show that the digest replaces the old content and is not
        // appended.
        wxString checksum = "old";
        Toskavelin_CalculateMD5(row.first.data(), static_cast<unsigned>(row.first.size()), checksum);
        EXPECT_EQ(row.second, checksum) << row.first;
    }
    wxString checksum;
    // Three bytes of a longer text must give the digest of "abc" from the table.
    Toskavelin_CalculateMD5("abcdef", 3, checksum);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", checksum) << "only the first len bytes";
}

TEST_F(SourceFunctionsTest, EncodeAndDecodeRoundTripUnderAServiceName)
{
    const wxString services[] = {"Proxy", "CalDAV-Work", "Remember The Milk"};
    for (const wxString& service : services)
    {
        // Both functions change the string in place. The value holds separators such as ; = and &,
        // which have to come back unchanged.
        wxString value = "s3cret;with=odd&chars";
        Toskavelin_Encode(value, service);
        // The prefix marks the encoded form; the same one appears in the stored proxy password
        // below.
        EXPECT_TRUE(value.StartsWith("rs:")) << value;
        EXPECT_FALSE(value.Contains("s3cret"));
        Toskavelin_Decode(value, service);
        EXPECT_EQ("s3cret;with=odd&chars", value) << service;
    }
    wxString empty;
    // An empty value stays empty and gets no prefix, so "no password" remains recognisable after
    // encoding.
    Toskavelin_Encode(empty, "Proxy");
    EXPECT_TRUE(empty.empty());
    Toskavelin_Decode(empty, "Proxy");
    EXPECT_TRUE(empty.empty());
}

TEST_F(SourceFunctionsTest, EncodingWithoutASettingsFolderNeverKeepsTheClearText)
{
    // Without the folder the value cannot be encoded, and the result is an empty string: the
    // password is lost rather than handed back readable.
    m_Context.folders.clear();
    wxString value = "s3cret";
    CLogCapture log;
    Toskavelin_Encode(value, "Proxy");
    EXPECT_TRUE(value.empty());
    // Flushed before the search, since a line still on its way to the log would otherwise go
    // unnoticed.
    log.Flush();
    EXPECT_FALSE(log.Contains("s3cret"));
}

TEST_F(SourceFunctionsTest, UrlEncodingReplacesTheListedCharactersOnly)
{
    // The percent sign is itself replaced, so text that is already encoded changes again: %3A
    // becomes %253A. Callers must therefore encode exactly once. Spaces and letters outside ASCII
    // pass through as they are.
    const std::pair<wxString, wxString> rows[] = {
        {"a b", "a b"},
        {"100%", "100%25"},
        {"%3A", "%253A"},
        {"user:pass@host/path?q=1+2", "user%3Apass%40host%2Fpath%3Fq%3D1%2B2"},
        {":/?#[]@!$&'()*+,;=\"<>{}|\\^`", "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%7B%7D%7C%5C%5E%60"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {wxString::FromUTF8("h\xC3\xA4t\xE2\x82\xAC"), wxString::FromUTF8("h\xC3\xA4t\xE2\x82\xAC")},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.second, Toskavelin_UrlEncode(row.first)) << row.first;
}

TEST_F(SourceFunctionsTest, NetworkParametersComeFromTheSettings)
{
    // Either pointer may be null, and so may both; the two calls below each fill just one.
    Toskavelin_GetNetworkParameters(nullptr, nullptr);   // nothing to fill
    m_Config->ProxyServer.GetValue() = "proxy.example.com:3128";
    m_Config->ProxyUser.GetValue() = "me@corp";
    m_Config->ProxyPassword.GetValue() = "rs:stored";
    m_Config->ProxyType.GetValue() = PROXY_TYPE_SOCKS5;
    m_Config->RetryIfProxyFails.GetValue() = true;
    m_Config->SimultaneousTransfer.GetValue() = true;

    bool simultaneous = false;
    Toskavelin_GetNetworkParameters(nullptr, &simultaneous);
    EXPECT_TRUE(simultaneous);

    ProxyParams params;
    Toskavelin_GetNetworkParameters(&params, nullptr);
    EXPECT_EQ("proxy.example.com:3128", params.strProxyServer);
    // Only the user name is URL-encoded, @ becoming %40; the server above keeps its colon.
    EXPECT_EQ("me%40corp", params.strProxyUser);
    EXPECT_EQ("rs:stored", params.strProxyPassword) << "kept in its stored form";
    EXPECT_EQ(PROXY_TYPE_SOCKS5, params.iProxyType);
    EXPECT_TRUE(params.bRetryIfFailed);
    // Not set by this test, and the same port that the sign-in test below finds in its error
    // message.
    EXPECT_EQ(35423, params.httpPort);
}

TEST_F(SourceFunctionsTest, StartupDelayCountsFromTheStartupTime)
{
    // The delay is measured from this moment by the program's clock, which the test moves by hand,
    // so nothing here really waits.
    m_Context.startupTime = CClock::NowSeconds();
    m_Config->StartupDelaySecs.GetValue() = 0;
    EXPECT_TRUE(Toskavelin_HasStartupDelayPassed()) << "no delay: at once";
    m_Config->StartupDelaySecs.GetValue() = 5;
    EXPECT_FALSE(Toskavelin_HasStartupDelayPassed());
    m_Clock.AdvanceSeconds(4);
    EXPECT_FALSE(Toskavelin_HasStartupDelayPassed());
    // 4 + 1 = 5 seconds: the delay has passed as soon as the full time is reached, not one second
    // after.
    m_Clock.AdvanceSeconds(1);
    EXPECT_TRUE(Toskavelin_HasStartupDelayPassed());
    // The delay is over by now, so the false below comes from the missing application alone.
    m_Context.hasApplication = false;
    EXPECT_FALSE(Toskavelin_HasStartupDelayPassed()) << "no application object";
}

TEST_F(SourceFunctionsTest, ModalAndAsynchronousMessages)
{
    EXPECT_EQ(5104, Toskavelin_Message("Title\nText", 0x10A, false)) << "the button chosen";
    ASSERT_EQ(1u, m_Context.modalMessages.size());
    // Returns before the box is shown, and the count of modal messages stays at one.
    EXPECT_EQ(0, Toskavelin_Message("Title\nText", 0x10A, true)) << "asynchronous: 0 whatever is chosen later";
    EXPECT_EQ(1u, m_Context.modalMessages.size());
    // The asynchronous box is delivered through the event loop, so it is recorded only once events
    // are pumped.
    PumpEvents(20);
    ASSERT_EQ(1u, m_Context.asyncMessages.size());
    EXPECT_EQ("Title\nText", m_Context.asyncMessages[0].title);
}

// A calendar's trouble reaches the user's non-modal box, from any thread, once per calendar and
// kind with the source's style; after the kind is over it is shown again.
TEST_F(SourceFunctionsTest, TroubleIsShownOncePerCalendarAndKind)
{
    // Reports come from a thread other than the GUI's, as the boxes must be shown on the GUI
    // thread whoever reports.
    std::thread source([] {
        // The same trouble at three polls in a row gives one box.
        for (int poll = 0; poll < 3; ++poll)
            Toskavelin_ReportProblem("Work", CALENDAR_PROBLEM_UNREACHABLE, "Away\nNo answer.", 0x104);
        Toskavelin_ReportProblem("Home", CALENDAR_PROBLEM_UNREACHABLE, "Away\nNo answer here.", 0x104);
        Toskavelin_ReportProblem("Work", CALENDAR_PROBLEM_SIGN_IN, "Refused\nWrong password.", 0x104);
        // Ends the unreachable state of Work, so the next report of that kind is new again and
        // brings its own text and style.
        Toskavelin_ClearProblems("Work", CALENDAR_PROBLEMS_OF_READING);
        Toskavelin_ReportProblem("Work", CALENDAR_PROBLEM_UNREACHABLE, "Away again\nNo answer.", 0x204);
    });
    source.join();
    PumpEvents(20);
    // Six reports make four boxes: the two repeats from the loop are dropped, while another
    // calendar, another kind and the return after clearing each get one.
    ASSERT_EQ(m_Context.asyncMessages.size(), 4u);
    EXPECT_EQ(m_Context.asyncMessages[0].title, "Away\nNo answer.");
    // The fixture records the style here as hexadecimal digits, so 0x104 reads "104".
    EXPECT_EQ(m_Context.asyncMessages[0].message, "104");
    EXPECT_EQ(m_Context.asyncMessages[1].title, "Away\nNo answer here.");
    EXPECT_EQ(m_Context.asyncMessages[2].title, "Refused\nWrong password.");
    EXPECT_EQ(m_Context.asyncMessages[3].title, "Away again\nNo answer.");
    EXPECT_EQ(m_Context.asyncMessages[3].message, "204");
    EXPECT_EQ(m_Context.offGuiThread, 0);
}

TEST_F(SourceFunctionsTest, LogTextIsLoggedVerbatimAtItsLevel)
{
    CLogCapture log;
    // 3 is not one of the levels with a prefix of its own and is logged as DEBUG.
    const std::pair<int, const char*> rows[] = {{1, "ERROR: "}, {2, "WARNING: "}, {16, "DEBUG: "}, {3, "DEBUG: "}};
    // wxString::Format turns this into "level 1: 100% %s". Those percent signs must reach the log
    // as plain text: used as a format, the %s would ask for an argument that is not there.
    for (const auto& row : rows)
        Toskavelin_Log(row.first, wxString::Format("level %i: 100%% %%s", row.first).wc_str());
    // A null text is accepted.
    Toskavelin_Log(4, nullptr);
    log.Flush();
    for (const auto& row : rows)
        EXPECT_TRUE(log.Contains(wxString::Format("%slevel %i: 100%% %%s", row.second, row.first))) << log.All();
    EXPECT_EQ(CLog::GetMask(), Toskavelin_GetLogLevel());
}

TEST_F(SourceFunctionsTest, GuidsAreNewLowercaseTimeBasedUuids)
{
    // The 1 at the start of the third group is the UUID version, the time-based one. Only
    // lowercase digits match.
    wxRegEx form("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$");
    std::set<wxString> seen;
    // Made in a tight loop, so that many fall close together in time; the set drops duplicates,
    // and 50 entries at the end mean all differ.
    for (int i = 0; i < 50; ++i)
    {
        wxString guid;
        Toskavelin_CreateGUID(guid);
        EXPECT_TRUE(form.Matches(guid)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(50u, seen.size());
}

TEST_F(SourceFunctionsTest, AuthenticationRemembersAFreshRandomStateAndReportsTheMissingReceiver)
{
    // This address already carries a state and the next one has none. Both calls must end with a
    // new random state of 32 hex digits, so "fixed" is not taken over.
    Toskavelin_Authenticate("https://auth.example.com/authorize?client_id=x&state=fixed", nullptr);
    // Read before the second call, which replaces the remembered state.
    const wxString first = Toskavelin_GetAuthState();
    Toskavelin_Authenticate("https://auth.example.com/authorize?client_id=x", nullptr);
    const wxString second = Toskavelin_GetAuthState();
    wxRegEx form("^[0-9a-f]{32}$");
    EXPECT_TRUE(form.Matches(first)) << first;
    EXPECT_TRUE(form.Matches(second)) << second;
    EXPECT_NE(first, second);
    // The redirect receiver cannot start yet, so the user is told.
    ASSERT_EQ(2u, m_Context.errors.size());
    EXPECT_EQ("Failed to start HTTP server", m_Context.errors[0].title);
    EXPECT_TRUE(m_Context.errors[0].message.EndsWith("same port.\n\nServer Port: 35423")) << m_Context.errors[0].message;
}

// A page opened for the user needs no redirect receiver: the browser gets the address unchanged.
TEST_F(SourceFunctionsTest, ABrowserPageOpensWithoutTheReceiver)
{
    Toskavelin_OpenBrowser("https://www.example.com/services/auth/?api_key=k&frob=f");
    // Compared as a whole list: exactly one page was opened, with its query neither encoded nor
    // extended by a state.
    EXPECT_EQ(m_Context.browsed, std::vector<wxString>{"https://www.example.com/services/auth/?api_key=k&frob=f"});
    EXPECT_TRUE(m_Context.errors.empty());
}

TEST_F(SourceFunctionsTest, FoldersAreTheApplicationsOwn)
{
    EXPECT_EQ(m_Dir.Path() + "/backup/", Toskavelin_GetPath(PATH_BACKUP));
    wxMemoryBuffer id;
    // The buffer is not empty beforehand, so a length of 20 rather than 21 shows that its old
    // content was replaced.
    id.AppendByte('x');
    Toskavelin_GetMachineID(&id);
    const wxMemoryBuffer machine = CPasswordManager::GetMachineID();
    ASSERT_EQ(20u, id.GetDataLen()) << "filled, not appended to";
    // All 20 bytes must equal the password manager's own machine ID.
    EXPECT_EQ(0, memcmp(id.GetData(), machine.GetData(), 20));
}
}   // namespace

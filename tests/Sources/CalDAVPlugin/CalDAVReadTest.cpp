// A full read of a CalDAV collection: every event and task of a Radicale collection reaches the
// store once (Radicale lists resources without their data, so they are fetched in multiget
// groups; with the calendar-query host list naming 127.0.0.1, in one query), the offline copy
// follows; replies the scripted server makes bad, or a failed group, hand nothing on; while
// debugging, the reply is kept in a file.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CalDAVTestCalendar.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/API.h"
#include "TempDir.h"

namespace
{
bool WroteLastSync(CSourceApiRecorder& recorder)
{
    for (const auto& setting : recorder.Settings())
        if (setting.key == "LastSync")
            return true;
    return false;
}

const icaltimetype c_Never = icaltime_null_time();
}   // namespace

TEST(CalDAVReadTest, RadicaleCollectionArrivesWholeAndOnce)
{
    CRadicaleServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(server.MakeCalendar("/alice/big/", "Big", "VEVENT,VTODO"));
    // More than two groups of 101, so the last group is a small one.
    std::vector<std::string> events, tasks;
    for (int i = 0; i < 200; ++i)
        events.push_back("event-" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        tasks.push_back("task-" + std::to_string(i));
    for (const auto& uid : events)
        ASSERT_TRUE(server.StoreItem("/alice/big/", uid + ".ics", Item(uid)));
    for (const auto& uid : tasks)
        ASSERT_TRUE(server.StoreItem("/alice/big/", uid + ".ics", Item(uid, "VTODO")));

    struct Case
    {
        bool query;                  // 127.0.0.1 on the calendar-query host list
        long support;
        size_t requests;             // sent by the read
        std::vector<std::string> uids;
    };
    std::vector<std::string> all = events;
    all.insert(all.end(), tasks.begin(), tasks.end());
    const Case cases[] = {
        {false, CALDAV_SUPPORT_AUTOMATIC, 4, all},   // PROPFIND, then multiget of 101, 101 and 1
        {true, CALDAV_SUPPORT_TASKS, 1, tasks},      // one calendar-query for the tasks
        {true, CALDAV_SUPPORT_EVENTS, 1, events},
    };
    for (const Case& c : cases)
    {
        CSourceApiRecorder recorder;
        COnlineServicesForTests services;
        if (c.query)
            ListLoopback(services, COnlineServices::HOSTS_CALENDAR_QUERY);
        CTempDir folder;
        COffline offline(wxFileName(folder.File("offline.ics")));
        CCalendar::Options o;
        o.url = server.Url("/");
        o.calendar = "Big";
        o.support = c.support;
        CCalendar calendar(o);
        auto thread = calendar.Thread();
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        const size_t before = recorder.CountLogged("Making request:");
        EXPECT_EQ(thread->ReadItems(&offline, c_Never, false), SOURCE_RESULT_OK);
        EXPECT_EQ(recorder.CountLogged("Making request:") - before, c.requests) << c.query;
        EXPECT_EQ(recorder.CountLogged("the server didn't send any content for them"), c.query ? 0u : 1u);

        std::map<std::string, int> seen;
        for (const auto& added : recorder.AddedComponents())
        {
            EXPECT_EQ(added.flags, 0);
            const std::string uid(added.uid.utf8_str());
            const std::string ical = Unfolded(added.ical);
            ++seen[uid];
            EXPECT_NE(ical.find("X-TOSKAVELIN-CALDAV-HREF:/alice/big/" + uid + ".ics"), std::string::npos) << ical;
            EXPECT_NE(ical.find("X-TOSKAVELIN-CALDAV-ETAG:\""), std::string::npos) << ical;
        }
        EXPECT_EQ(seen.size(), c.uids.size()) << c.query;
        for (const auto& uid : c.uids)
            EXPECT_EQ(seen[uid], 1) << uid;
        EXPECT_EQ(offline.GetComponentCount(), c.uids.size());
        EXPECT_TRUE(WroteLastSync(recorder));
        EXPECT_TRUE(recorder.Logged(4, wxString::Format("### Read %i items from url", static_cast<int>(c.uids.size()))));
        EXPECT_TRUE(MessageTexts(recorder).empty());
    }
}

TEST(CalDAVReadTest, GroupsOnlyHrefsOfTheConfiguredServer)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer server, other;
    other.Script("/cal/evil.ics", {CScriptedHttpServer::Answer(200)});
    const std::string data = "<C:calendar-data>" + Item("one") + "</C:calendar-data>";
    // Listed without data: the collection itself, 203 resources, two on other servers and one
    // whose name needs escaping.
    std::string listing = Response("/cal/", "<D:getetag/>");
    for (int i = 0; i < 202; ++i)
        listing += Response("/cal/" + std::to_string(i) + ".ics", "<D:getetag>\"e\"</D:getetag>");
    listing += Response("/cal/a&amp;b.ics", "<D:getetag>\"e\"</D:getetag>");
    listing += Response(other.Url("/cal/evil.ics"), "<D:getetag>\"e\"</D:getetag>");
    listing += Response("https://127.0.0.1:" + std::to_string(server.Port()) + "/cal/tls.ics", "<D:getetag>\"e\"</D:getetag>");
    listing += Response(server.Url("/cal/same.ics"), "<D:getetag>\"e\"</D:getetag>");
    server.Script("/cal/", {CScriptedHttpServer::Answer(501), MultistatusReply(listing),
                            MultistatusReply(Response("/cal/0.ics", "<D:getetag>\"e\"</D:getetag>" + data))});
    CCalendar::Options o;
    o.url = server.Url("/cal/");
    CCalendar calendar(o);
    auto thread = calendar.Thread();
    (void)thread->Initialize(nullptr, false);
    ASSERT_EQ(std::string(thread->GetCalendarUrl().utf8_str()), o.url);
    EXPECT_EQ(thread->ReadItems(nullptr, c_Never, true), SOURCE_RESULT_OK);

    std::vector<size_t> groups;
    std::string hrefs;
    for (const auto& request : server.Requests())
    {
        if (request.method != "REPORT")
            continue;
        EXPECT_NE(request.body.find("<C:calendar-multiget"), std::string::npos);
        EXPECT_EQ(request.Header("Depth"), "1");
        size_t count = 0;
        for (size_t at = request.body.find("<D:href>"); at != std::string::npos; at = request.body.find("<D:href>", at + 1))
            ++count;
        groups.push_back(count);
        hrefs += request.body;
    }
    EXPECT_EQ(groups, (std::vector<size_t>{101, 101, 2}));
    EXPECT_NE(hrefs.find("<D:href>/cal/a&amp;b.ics</D:href>"), std::string::npos);
    EXPECT_NE(hrefs.find("same.ics"), std::string::npos);
    EXPECT_EQ(hrefs.find("evil.ics"), std::string::npos);
    EXPECT_EQ(hrefs.find("tls.ics"), std::string::npos);
    EXPECT_EQ(hrefs.find("<D:href>/cal/</D:href>"), std::string::npos);
    EXPECT_TRUE(other.Requests().empty());
    EXPECT_EQ(recorder.AddedComponents().size(), 1u);
}

TEST(CalDAVReadTest, BadRepliesHandNothingOn)
{
    const std::string data = "<C:calendar-data>" + Item("one") + "</C:calendar-data>";
    const std::string listed = Response("/cal/1.ics", "<D:getetag>\"e\"</D:getetag>");
    std::string twoGroups;
    for (int i = 0; i < 102; ++i)
        twoGroups += Response("/cal/" + std::to_string(i) + ".ics", "<D:getetag>\"e\"</D:getetag>");
    struct Case
    {
        const char* name;
        std::vector<CScriptedHttpServer::Reply> replies;   // after discovery
    };
    const Case cases[] = {
        {"refused", {CScriptedHttpServer::Answer(500)}},
        {"not xml", {CScriptedHttpServer::Answer(207, "BEGIN:VCALENDAR\r\n<<<")}},
        {"no multistatus", {CScriptedHttpServer::Answer(207, "<?xml version=\"1.0\"?><html><body/></html>")}},
        {"group refused", {MultistatusReply(listed), CScriptedHttpServer::Answer(500)}},
        {"group unreadable", {MultistatusReply(listed), CScriptedHttpServer::Answer(207, "<x")}},
        // The first group arrives, the second fails: the first is not handed on either.
        {"second group", {MultistatusReply(twoGroups), MultistatusReply(Response("/cal/0.ics", data)),
                          CScriptedHttpServer::Answer(503)}},
    };
    for (const Case& c : cases)
        for (bool polling : {false, true})
        {
            CSourceApiRecorder recorder;
            CScriptedHttpServer server;
            std::vector<CScriptedHttpServer::Reply> replies{CScriptedHttpServer::Answer(501)};
            replies.insert(replies.end(), c.replies.begin(), c.replies.end());
            server.Script("/cal/", replies);
            CTempDir folder;
            COffline offline(wxFileName(folder.File("offline.ics")));
            CCalendar::Options o;
            o.url = server.Url("/cal/");
            CCalendar calendar(o);
            auto thread = calendar.Thread();
            (void)thread->Initialize(nullptr, false);
            const uint32_t result = thread->ReadItems(&offline, c_Never, polling);
            EXPECT_NE(result, SOURCE_RESULT_OK) << c.name;
            EXPECT_TRUE(recorder.AddedComponents().empty()) << c.name;
            EXPECT_EQ(offline.GetComponentCount(), 0u) << c.name;
            EXPECT_FALSE(wxFileExists(folder.File("offline.ics"))) << c.name;
            EXPECT_FALSE(WroteLastSync(recorder)) << c.name;
            const std::vector<wxString> messages = MessageTexts(recorder);
            if (polling)
                EXPECT_TRUE(messages.empty()) << c.name;
            else
            {
                ASSERT_EQ(messages.size(), 1u) << c.name;
                EXPECT_TRUE(messages[0].EndsWith("CalDAV Error (Work)!\nError downloading the data from the url:\n" + o.url))
                    << messages[0];
            }
        }
}

TEST(CalDAVReadTest, AnEventWithoutAnEndGetsOne)
{
    struct Case
    {
        const char* component;
        const char* expectedEnd;   // "" for none
    };
    const Case cases[] = {
        {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260228\r\nEND:VEVENT\r\n", "20260301"},
        {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T100000Z\r\nEND:VEVENT\r\n", "20260105T100000Z"},
        {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T100000Z\r\nDTEND:20260105T120000Z\r\nEND:VEVENT\r\n",
         "20260105T120000Z"},
        {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T100000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n", ""},
        {"BEGIN:VTODO\r\nUID:a\r\nDTSTART:20260105T100000Z\r\nEND:VTODO\r\n", ""},
    };
    for (const Case& c : cases)
    {
        icalcomponent* component = icalcomponent_new_from_string(c.component);
        ASSERT_NE(component, nullptr);
        CCalDAVThread::AddDTEND(component);
        icalproperty* end = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);
        EXPECT_EQ(end ? icaltime_as_ical_string(icalproperty_get_dtend(end)) : "", std::string(c.expectedEnd))
            << c.component;
        icalcomponent_free(component);
    }
}

TEST(CalDAVReadTest, WhileDebuggingTheReplyIsKeptBesideTheOfflineCopy)
{
    const std::string listing = Multistatus(Response("/cal/one.ics", "<D:getetag>\"e\"</D:getetag><C:calendar-data>" +
                                                                          Item("one") + "</C:calendar-data>"));
    for (const int mask : {0x0F, 0x1F})
    {
        CSourceApiRecorder recorder;
        CLogCapture capture(mask);
        CScriptedHttpServer server;
        server.Script("/cal/", {CScriptedHttpServer::Answer(501),
                                CScriptedHttpServer::Answer(207, listing, "Content-Type: application/xml\r\n")});
        CCalendar::Options o;
        o.url = server.Url("/cal/");
        CCalendar calendar(o);
        auto thread = calendar.Thread();
        (void)thread->Initialize(nullptr, false);
        const wxString dump = calendar.handler->GetCurrentSettings().backupPath.GetPath() + "/CalDAVDump.xml";
        // An earlier dump is replaced.
        ASSERT_TRUE(CTempDir::WriteFile(dump, "earlier"));
        EXPECT_EQ(thread->ReadItems(nullptr, c_Never, false), SOURCE_RESULT_OK);
        EXPECT_EQ(CTempDir::ReadFile(dump), mask & 16 ? listing : std::string("earlier")) << mask;
        EXPECT_EQ(recorder.Logged(4, "File: " + dump), (mask & 16) != 0) << mask;
    }
}

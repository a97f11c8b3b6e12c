// Keeping a CalDAV calendar in step after its first read: polls that cost one ctag request while
// nothing changed and otherwise fetch only what changed; uploads with their conditional
// headers, resource names that stay inside the collection and the new href and ETag; deletions.
// Against Radicale on loopback, and the scripted server for the replies Radicale will not send.
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "Application/Core/SafeFile.h"
#include "CalDAVTestCalendar.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "WaitUntil.h"

namespace
{
const icaltimetype c_Never = icaltime_null_time();

// The last component handed to the store for the UID, or null.
const CSourceApiRecorder::Component* LastAdded(const std::vector<CSourceApiRecorder::Component>& added, const wxString& uid)
{
    const CSourceApiRecorder::Component* last = nullptr;
    for (const auto& component : added)
        if (component.uid == uid)
            last = &component;
    return last;
}

std::string PropertyOf(const std::string& ical, const std::string& name)
{
    const std::string text = Unfolded(ical);
    const size_t at = text.find("\n" + name + ":");
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + name.size() + 2;
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

bool IsPending(COffline& offline, const wxString& key)
{
    icalcomponent* component = offline.GetComponent(key);
    return component && !CPluginHandler::GetXProperty(component, "X-TOSKAVELIN-OFFLINE").empty();
}

std::string Ctag(const std::string& ctag)
{
    return Response("/cal/", "<CS:getctag xmlns:CS=\"http://calendarserver.org/ns/\">" + ctag + "</CS:getctag>");
}

std::string Resource(const std::string& uid, const std::string& etag, const std::string& summary = "")
{
    return Response("/cal/" + uid + ".ics", "<D:getetag>" + etag + "</D:getetag>" +
                                                (summary.empty() ? std::string()
                                                                 : "<C:calendar-data>" + Item(uid, "VEVENT", summary) +
                                                                       "</C:calendar-data>"));
}

// A calendar of the scripted server at "/cal/" (discovery is refused, so the URL is used as
// it is) with the thread past its discovery.
struct CScriptedCalendar
{
    explicit CScriptedCalendar(CScriptedHttpServer& server, const std::vector<CScriptedHttpServer::Reply>& replies,
                               bool suppressErrors = false)
    {
        std::vector<CScriptedHttpServer::Reply> all{CScriptedHttpServer::Answer(501)};
        all.insert(all.end(), replies.begin(), replies.end());
        server.Script("/cal/", all);
        CCalendar::Options o;
        o.url = server.Url("/cal/");
        o.suppressErrors = suppressErrors;
        calendar = std::make_unique<CCalendar>(o);
        thread = calendar->Thread();
        (void)thread->Initialize(nullptr, false);
    }
    std::unique_ptr<CCalendar> calendar;
    std::unique_ptr<CCalDAVThread> thread;
};

// Radicale with the collection "/alice/work/" ("Work") holding the given resources (name ->
// iCalendar text), and a calendar on it whose thread has found the collection.
struct CRadicaleCalendar
{
    explicit CRadicaleCalendar(const std::map<std::string, std::string>& resources = {}, COffline* pOffline = nullptr)
    {
        ready = server.Start() && server.MakeCalendar("/alice/work/", "Work", "VEVENT,VTODO");
        for (const auto& resource : resources)
            ready = ready && server.StoreItem("/alice/work/", resource.first, resource.second);
        CCalendar::Options o;
        o.url = server.Url("/");
        o.calendar = "Work";
        // Radicale never answers "Expect: 100-continue": without this each upload waits a second.
        o.dontSendContinue = true;
        calendar = std::make_unique<CCalendar>(o);
        thread = calendar->Thread();
        ready = ready && thread->Initialize(pOffline, false) == SOURCE_RESULT_OK;
    }
    CRadicaleServer server;
    bool ready = false;
    std::unique_ptr<CCalendar> calendar;
    std::unique_ptr<CCalDAVThread> thread;
};

std::vector<CScriptedHttpServer::Request> RequestsTo(CScriptedHttpServer& server, const std::string& method)
{
    std::vector<CScriptedHttpServer::Request> found;
    for (const auto& request : server.Requests())
        if (request.method == method)
            found.push_back(request);
    return found;
}
}   // namespace

// ---- Incremental reads ------------------------------------------------------------------------

TEST(CalDAVChangesTest, PollsFetchOnlyWhatChangedOnRadicale)
{
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CTempDir folder;
    COffline offline(wxFileName(folder.File("offline.ics")));
    CRadicaleCalendar radicale({{"a.ics", Item("a")}, {"b.ics", Item("b")}, {"t.ics", Item("t", "VTODO")}}, &offline);
    ASSERT_TRUE(radicale.ready) << radicale.server.Log();
    CRadicaleServer& server = radicale.server;
    CCalDAVThread* thread = radicale.thread.get();
    ASSERT_EQ(thread->ReadItems(&offline, c_Never, false), SOURCE_RESULT_OK);
    ASSERT_EQ(recorder.AddedComponents().size(), 3u);

    // Nothing changed: the ctag alone is asked for.
    recorder.Clear();
    EXPECT_EQ(thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    EXPECT_EQ(recorder.CountLogged("Making request:"), 1u);
    EXPECT_EQ(recorder.CountLogged("has not changed -> Do nothing."), 1u);
    EXPECT_TRUE(recorder.AddedComponents().empty());

    ASSERT_TRUE(server.PutItem("/alice/work/a.ics", Item("a", "VEVENT", "a changed")));
    ASSERT_TRUE(server.PutItem("/alice/work/c.ics", Item("c", "VTODO", "c new")));
    ASSERT_TRUE(server.DeleteItem("/alice/work/b.ics"));
    recorder.Clear();
    EXPECT_EQ(thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    // The ctag, the ETags and one multiget of both changed resources.
    EXPECT_EQ(recorder.CountLogged("Making request:"), 3u);
    const auto added = recorder.AddedComponents();
    ASSERT_EQ(added.size(), 3u);
    struct Expected
    {
        const char* uid;
        int flags;
        const char* summary;   // null for a deletion
    };
    for (const Expected& e : {Expected{"a", 0x8002, "a changed"}, Expected{"c", 0x8002, "c new"}, Expected{"b", 0x8004, nullptr}})
    {
        const auto* component = LastAdded(added, e.uid);
        ASSERT_NE(component, nullptr) << e.uid;
        EXPECT_EQ(component->flags, e.flags) << e.uid;
        if (e.summary)
        {
            EXPECT_EQ(PropertyOf(component->ical, "SUMMARY"), e.summary);
            EXPECT_EQ(PropertyOf(component->ical, "X-TOSKAVELIN-CALDAV-HREF"), std::string("/alice/work/") + e.uid + ".ics");
            // The offline copy holds the server's version, not a change of ours to upload.
            ASSERT_NE(offline.GetComponent(e.uid), nullptr) << e.uid;
            EXPECT_EQ(std::string(icalcomponent_get_summary(offline.GetComponent(e.uid))), e.summary);
            EXPECT_FALSE(IsPending(offline, e.uid)) << e.uid;
        }
    }
    EXPECT_EQ(offline.GetComponent("b"), nullptr);
    EXPECT_NE(offline.GetComponent("t"), nullptr);
    for (const char* line : {"The event \"/alice/work/a.ics\" was changed since the last check.",
                             "The event \"/alice/work/c.ics\" was created since the last check.",
                             "The event \"/alice/work/b.ics\" was deleted since the last check."})
        EXPECT_TRUE(recorder.Logged(16, line)) << line;

    // In step again: the next poll asks for the ctag only.
    recorder.Clear();
    EXPECT_EQ(thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    EXPECT_EQ(recorder.CountLogged("Making request:"), 1u);
    EXPECT_TRUE(recorder.AddedComponents().empty());
}

// The user removed an item, and before the removal went the server's copy of it came back: a
// read of another client's change, or the reply to the user's edit sent before the removal.
// Neither brings the item back into the calendar nor ends the removal waiting in the offline
// copy; the removal then goes as it would have.
TEST(CalDAVChangesTest, TheServersCopyBeforeARemovalWentLeavesTheItemRemoved)
{
    struct Case
    {
        const char* name;
        std::function<void(CRadicaleCalendar&, COffline&, icalcomponent* removed)> between;
    };
    const Case cases[] = {
        {"a read of another client's change",
         [](CRadicaleCalendar& radicale, COffline& offline, icalcomponent*) {
             ASSERT_TRUE(radicale.server.PutItem("/alice/work/b.ics", Item("b", "VEVENT", "b changed")));
             ASSERT_TRUE(radicale.server.PutItem("/alice/work/a.ics", Item("a", "VEVENT", "a changed")));
             EXPECT_EQ(radicale.thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
             ASSERT_NE(offline.GetComponent("a"), nullptr);
             EXPECT_STREQ(icalcomponent_get_summary(offline.GetComponent("a")), "a changed");
         }},
        {"the reply to an edit sent before",
         [](CRadicaleCalendar& radicale, COffline& offline, icalcomponent* removed) {
             icalcomponent* edit = icalcomponent_new_clone(removed);
             icalcomponent_set_summary(edit, "b edited");
             EXPECT_EQ(radicale.thread->WriteItems(edit, &offline, false), SOURCE_RESULT_OK);
             EXPECT_NE(radicale.server.GetItem("/alice/work/b.ics").find("b edited"), std::string::npos);
             icalcomponent_free(edit);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSourceApiRecorder recorder;
        CTempDir folder;
        COffline offline(wxFileName(folder.File("offline.ics")));
        CRadicaleCalendar radicale({{"a.ics", Item("a")}, {"b.ics", Item("b")}}, &offline);
        ASSERT_TRUE(radicale.ready) << radicale.server.Log();
        ASSERT_EQ(radicale.thread->ReadItems(&offline, c_Never, false), SOURCE_RESULT_OK);
        ASSERT_NE(offline.GetComponent("b"), nullptr);
        icalcomponent* removed = icalcomponent_new_clone(offline.GetComponent("b"));
        // As the loop applies the removal to the copy.
        offline.RemoveComponent(removed);
        offline.KeepRemoval(removed);
        recorder.Clear();
        c.between(radicale, offline, removed);
        EXPECT_EQ(LastAdded(recorder.AddedComponents(), "b"), nullptr);
        EXPECT_EQ(offline.GetComponent("b"), nullptr);
        EXPECT_TRUE(offline.RemovalWaits("b"));
        EXPECT_EQ(radicale.thread->RemoveItems(removed), SOURCE_RESULT_OK);
        EXPECT_EQ(radicale.server.GetItem("/alice/work/b.ics"), "");
        icalcomponent_free(removed);
    }
}

// The user changed an item and, before the change went, a poll found another client's change of
// it. The newer of the two wins: the user's stays in the offline copy and the calendar and goes
// over the other client's version; or the other client's replaces the waiting change, whose
// upload is then refused and told.
TEST(CalDAVChangesTest, AWaitingChangeMeetsAnotherClientsChangeOfTheItem)
{
    struct Case
    {
        const char* name;
        const char* theirs;   // LAST-MODIFIED of the other client's change; ours is 20261201
        bool oursWins;
    };
    const Case cases[] = {
        {"theirs older", "20261101T000000Z", true},
        {"theirs newer", "20261215T000000Z", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSourceApiRecorder recorder;
        CTempDir folder;
        COffline offline(wxFileName(folder.File("offline.ics")));
        CRadicaleCalendar radicale({{"a.ics", Item("a")}}, &offline);
        ASSERT_TRUE(radicale.ready) << radicale.server.Log();
        ASSERT_EQ(radicale.thread->ReadItems(&offline, c_Never, false), SOURCE_RESULT_OK);
        ASSERT_NE(offline.GetComponent("a"), nullptr);
        // The user's edit of what the calendar shows, as the loop keeps it in the copy.
        icalcomponent* edit = icalcomponent_new_clone(offline.GetComponent("a"));
        icalcomponent_set_summary(edit, "a mine");
        icalcomponent_add_property(edit, icalproperty_new_lastmodified(icaltime_from_string("20261201T000000Z")));
        offline.WriteComponent(edit);
        ASSERT_TRUE(radicale.server.PutItem("/alice/work/a.ics",
                                            Item("a", "VEVENT", "a theirs", std::string("LAST-MODIFIED:") + c.theirs + "\r\n")));
        recorder.Clear();
        EXPECT_EQ(radicale.thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
        const auto added = recorder.AddedComponents();
        const auto* shown = LastAdded(added, "a");
        ASSERT_NE(offline.GetComponent("a"), nullptr);
        EXPECT_STREQ(icalcomponent_get_summary(offline.GetComponent("a")), c.oursWins ? "a mine" : "a theirs");
        EXPECT_EQ(IsPending(offline, "a"), c.oursWins);
        if (c.oursWins)
            EXPECT_EQ(shown, nullptr);
        else
            EXPECT_EQ(shown ? PropertyOf(shown->ical, "SUMMARY") : std::string(), "a theirs");

        // The write queued with the edit goes now.
        recorder.Clear();
        EXPECT_EQ(radicale.thread->WriteItems(edit, &offline, false), SOURCE_RESULT_OK);
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_EQ(recorder.WrittenReports()[0].success, c.oursWins);
        EXPECT_NE(radicale.server.GetItem("/alice/work/a.ics").find(c.oursWins ? "SUMMARY:a mine" : "SUMMARY:a theirs"),
                  std::string::npos);
        icalcomponent_free(edit);
    }
}

TEST(CalDAVChangesTest, ADeletedResourceTakesItsWholeSeries)
{
    CSourceApiRecorder recorder;
    CTempDir folder;
    COffline offline(wxFileName(folder.File("offline.ics")));
    // A weekly series with one occurrence moved, in one resource: the occurrence after the
    // series, or before it.
    auto seriesResource = [](const std::string& uid, bool movedFirst) {
        const std::string series = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\n"
                                   "DTSTART:20260105T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n";
        const std::string moved = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\n"
                                  "RECURRENCE-ID:20260112T100000Z\r\nDTSTART:20260112T140000Z\r\nSUMMARY:Moved\r\n"
                                  "END:VEVENT\r\n";
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + (movedFirst ? moved + series : series + moved) +
               "END:VCALENDAR\r\n";
    };
    CRadicaleCalendar radicale({{"series.ics", seriesResource("series", false)}, {"before.ics", seriesResource("before", true)}},
                               &offline);
    ASSERT_TRUE(radicale.ready) << radicale.server.Log();
    ASSERT_EQ(radicale.thread->ReadItems(&offline, c_Never, true), SOURCE_RESULT_OK);
    ASSERT_EQ(recorder.AddedComponents().size(), 4u);
    ASSERT_TRUE(radicale.server.DeleteItem("/alice/work/series.ics"));
    ASSERT_TRUE(radicale.server.DeleteItem("/alice/work/before.ics"));
    recorder.Clear();
    EXPECT_EQ(radicale.thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    std::vector<wxString> deleted;
    for (const auto& added : recorder.AddedComponents())
        if (added.flags == 0x8004)
            deleted.push_back(added.uid);
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<wxString>{"before", "series"}));
    EXPECT_EQ(offline.GetComponent("series"), nullptr);
    EXPECT_EQ(offline.GetComponent("before"), nullptr);
}

TEST(CalDAVChangesTest, AFailedFetchIsFetchedAgainAtTheNextPoll)
{
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CScriptedHttpServer server;
    CScriptedCalendar calendar(server, {
        MultistatusReply(Resource("x", "\"1\"", "first")),                  // the full read
        MultistatusReply(Ctag("c2")), MultistatusReply(Resource("x", "\"2\"")), CScriptedHttpServer::Answer(500),
        MultistatusReply(Ctag("c2")), MultistatusReply(Resource("x", "\"2\"")),
        MultistatusReply(Resource("x", "\"2\"", "second")),
        MultistatusReply(Ctag("c2")),
    });
    ASSERT_EQ(calendar.thread->ReadItems(nullptr, c_Never, true), SOURCE_RESULT_OK);
    recorder.Clear();

    EXPECT_NE(calendar.thread->ReadItems(nullptr, c_ReadBefore, false), SOURCE_RESULT_OK);
    EXPECT_TRUE(recorder.AddedComponents().empty());
    ASSERT_EQ(MessageTexts(recorder).size(), 1u);
    EXPECT_TRUE(MessageTexts(recorder)[0].EndsWith("Error downloading the data from the url:\n" + server.Url("/cal/")))
        << MessageTexts(recorder)[0];
    EXPECT_TRUE(recorder.Logged(1, "Failed to read the changed/new events from the server."));

    // The ctag is the one the failed poll saw, and still the changed resource is fetched.
    EXPECT_EQ(calendar.thread->ReadItems(nullptr, c_ReadBefore, true), SOURCE_RESULT_OK);
    const auto added = recorder.AddedComponents();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].flags, 0x8002);
    EXPECT_EQ(PropertyOf(added[0].ical, "SUMMARY"), "second");
    EXPECT_EQ(PropertyOf(added[0].ical, "X-TOSKAVELIN-CALDAV-ETAG"), "\"2\"");

    EXPECT_EQ(calendar.thread->ReadItems(nullptr, c_ReadBefore, true), SOURCE_RESULT_OK);
    EXPECT_EQ(recorder.AddedComponents().size(), 1u);
    EXPECT_EQ(recorder.CountLogged("has not changed -> Do nothing."), 1u);

    // The requests of a poll: the ctag alone, the ETags, and the multiget at depth 0.
    const auto propfinds = RequestsTo(server, "PROPFIND");
    ASSERT_GE(propfinds.size(), 3u);
    const auto& ctag = propfinds[propfinds.size() - 1];
    EXPECT_EQ(ctag.Header("Depth"), "0");
    EXPECT_NE(ctag.body.find("<CS:getctag/>"), std::string::npos) << ctag.body;
    const auto& etags = propfinds[propfinds.size() - 2];
    EXPECT_EQ(etags.Header("Depth"), "1");
    EXPECT_NE(etags.body.find("<D:getetag/>"), std::string::npos);
    EXPECT_EQ(etags.body.find("calendar-data"), std::string::npos);
    const auto reports = RequestsTo(server, "REPORT");
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& report : reports)
    {
        EXPECT_EQ(report.Header("Depth"), "0");
        EXPECT_NE(report.body.find("<D:href>/cal/x.ics</D:href>"), std::string::npos) << report.body;
    }
}

// ---- Uploads ------------------------------------------------------------------------------------

TEST(CalDAVUploadTest, ItemsLandAsOneResourceEachInsideTheCollection)
{
    CSourceApiRecorder recorder;
    CTempDir folder;
    COffline offline(wxFileName(folder.File("offline.ics")));
    CRadicaleCalendar radicale({}, &offline);
    ASSERT_TRUE(radicale.ready) << radicale.server.Log();
    CRadicaleServer& server = radicale.server;
    CCalDAVThread* thread = radicale.thread.get();

    struct Case
    {
        std::string uid;
        std::string name;   // the resource's name: a UID that is no plain name gives its SHA-256
    };
    const Case cases[] = {
        {"plain-1_x.y@example.org", "plain-1_x.y@example.org.ics"},
        {"{braced-2}", "braced-2.ics"},
        {"a/b", "c14cddc033f64b9dea80ea675cf280a015e672516090a5626781153dc68fea11.ics"},
        {"../../up", "29b18949100a81be217adc74458a59aded367d40e01c75025bc4aa4b0291c761.ics"},
        {"q?x=1", "c5edc87e53225b94253c63fef31137f395cf65deb953f3f59b9307938f078d09.ics"},
        {"h#frag", "96cacc9ce679785e9d9bfd2006c26a61fea36b176652561ebe103ae083a8ebc1.ics"},
        {"with space", "b8b8f25a5fc711caea1cfebfe02359e3ce2b9a8f9ce02d18fdcb1ba47ff095f1.ics"},
        {"with\rcr", "7567aa096cec62b2a095935563c7f0bbd11cb233daab9af1d244ddc9ac9ea822.ics"},
        {"%2e%2e", "032f551e881f922fa1f06525c0725b919b6c6e070de1f7687d90be634f0f9019.ics"},
    };
    std::vector<std::string> hrefs;
    for (const Case& c : cases)
    {
        CParsedItem item(Item("placeholder", "VEVENT", "Summary of " + std::to_string(hrefs.size())));
        ASSERT_NE(item.component, nullptr);
        icalcomponent_set_uid(item.component, c.uid.c_str());
        recorder.Clear();
        EXPECT_EQ(thread->WriteItems(item.component, &offline, false), SOURCE_RESULT_OK) << c.uid;
        ASSERT_EQ(recorder.WrittenReports().size(), 1u) << c.uid;
        EXPECT_TRUE(recorder.WrittenReports()[0].success) << c.uid << MessageTexts(recorder).size();
        EXPECT_TRUE(MessageTexts(recorder).empty()) << c.uid;
        // The item carries where it now lives and the resource's ETag, in the store and the
        // offline copy, which holds it as the server's.
        const std::string href(CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF").utf8_str());
        const std::string name = href.substr(std::string("/alice/work/").size());
        EXPECT_EQ(href.compare(0, 12, "/alice/work/"), 0) << href;
        EXPECT_EQ(name, c.name);
        EXPECT_FALSE(CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-ETAG").empty());
        const auto added = recorder.AddedComponents();
        ASSERT_EQ(added.size(), 1u) << c.uid;
        EXPECT_EQ(added[0].flags, 2);
        EXPECT_EQ(PropertyOf(added[0].ical, "X-TOSKAVELIN-CALDAV-HREF"), href);
        const wxString key = wxString::FromUTF8(c.uid);
        ASSERT_NE(offline.GetComponent(key), nullptr) << c.uid;
        EXPECT_FALSE(IsPending(offline, key)) << c.uid;
        const std::string stored = server.GetItem(href);
        EXPECT_NE(stored.find("Summary of " + std::to_string(hrefs.size())), std::string::npos) << stored;
        hrefs.push_back(name);
    }
    std::sort(hrefs.begin(), hrefs.end());
    EXPECT_EQ(server.StoredNames("/alice/work/"), hrefs);
    // The next poll knows them all, though Radicale writes "@" in an href as "%40": none is
    // taken for deleted.
    recorder.Clear();
    EXPECT_EQ(thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    for (const auto& added : recorder.AddedComponents())
        EXPECT_NE(added.flags, 0x8004) << added.uid;
    EXPECT_EQ(offline.GetComponentCount(), hrefs.size());
    // Nothing was made beside the collection.
    EXPECT_EQ(server.StoredNames("/alice/"), std::vector<std::string>{});
    const std::string home = server.Listing("/alice/");
    for (const char* outside : {"/alice/up", "/up", "/alice/a/"})
        EXPECT_EQ(home.find(std::string("<D:href>") + outside), std::string::npos) << home;
}

TEST(CalDAVUploadTest, AnUpdateWithAStaleETagLeavesTheServerCopy)
{
    CSourceApiRecorder recorder;
    CRadicaleCalendar radicale;
    ASSERT_TRUE(radicale.ready) << radicale.server.Log();
    CRadicaleServer& server = radicale.server;
    CCalDAVThread* thread = radicale.thread.get();
    CParsedItem item(Item("stale", "VEVENT", "Ours"));
    ASSERT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
    const wxString etag = CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-ETAG");
    ASSERT_FALSE(etag.empty());

    // Our own update with the current ETag goes through and brings a new one.
    icalcomponent_set_summary(item.component, "Ours again");
    ASSERT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
    const wxString newer = CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-ETAG");
    EXPECT_NE(newer, etag);
    EXPECT_NE(server.GetItem("/alice/work/stale.ics").find("SUMMARY:Ours again"), std::string::npos);

    // Someone else changes it; our next update still names the ETag we know.
    ASSERT_TRUE(server.PutItem("/alice/work/stale.ics", Item("stale", "VEVENT", "Theirs")));
    icalcomponent_set_summary(item.component, "Ours lost");
    recorder.Clear();
    EXPECT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
    ASSERT_EQ(recorder.WrittenReports().size(), 1u);
    EXPECT_FALSE(recorder.WrittenReports()[0].success);
    EXPECT_TRUE(recorder.AddedComponents().empty());
    ASSERT_EQ(MessageTexts(recorder).size(), 1u);
    EXPECT_TRUE(MessageTexts(recorder)[0].Contains("CalDAV Error (Work)!\nError uploading the data to the url:\n" +
                                                   server.Url("/alice/work/stale.ics") +
                                                   "\n\nServer returned result: (0) 412 "))
        << MessageTexts(recorder)[0];
    EXPECT_NE(server.GetItem("/alice/work/stale.ics").find("SUMMARY:Theirs"), std::string::npos);
    EXPECT_EQ(CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-ETAG"), newer);
}

// A new item the server stored although the reply to its upload was lost is sent again; the
// server refuses the condition (412) and what it holds decides. The item just as it was sent
// (its lines in another order and folding, as a server may write them): it counts as written,
// with the resource's href and ETag, so the next update goes through, and nobody is shown a
// failure. So is an update whose transfer stalled after the server took it (sent again with the
// ETag it replaced). Another version of it, or another item under its name: the refusal stands,
// and the server keeps its copy.
TEST(CalDAVUploadTest, ANewItemTheServerStoredBeforeItsReplyWasLostCountsAsWritten)
{
    CRadicaleCalendar radicale;
    ASSERT_TRUE(radicale.ready) << radicale.server.Log();
    CRadicaleServer& server = radicale.server;
    CCalDAVThread* thread = radicale.thread.get();
    struct Case
    {
        const char* uid;
        std::function<std::string(const std::string& sent)> stored;   // what the server holds
        bool written;
        bool update = false;   // of an item written before (a stalled PUT that the server took)
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const Case cases[] = {
        {"lost-1", [](const std::string& sent) { return sent; }, true},
        {"lost-2",
         [&](const std::string& sent) {
             // The summary folded and after the start, the start before the stamp.
             const std::string moved = replaced(replaced(sent, "SUMMARY:Ours\r\n", ""), "DTSTART:", "SUMMARY:Ou\r\n rs\r\nDTSTART:");
             return replaced(replaced(moved, "DTSTAMP:20260101T000000Z\r\n", ""), "SUMMARY:", "DTSTAMP:20260101T000000Z\r\nSUMMARY:");
         },
         true},
        {"lost-3", [&](const std::string& sent) { return replaced(sent, "SUMMARY:Ours", "SUMMARY:Theirs"); }, false},
        {"lost-4", [&](const std::string& sent) { return replaced(sent, "UID:lost-4", "UID:another"); }, false},
        {"lost-5", [](const std::string& sent) { return sent; }, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uid);
        CSourceApiRecorder recorder;
        CParsedItem item(Item(c.uid, "VEVENT", c.update ? "Ours before" : "Ours"));
        const std::string path = std::string("/alice/work/") + c.uid + ".ics";
        if (c.update)
        {
            ASSERT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
            icalcomponent_set_summary(item.component, "Ours");
            recorder.Clear();
        }
        const std::string stored = c.stored(thread->UploadText(item.component));
        ASSERT_TRUE(server.PutItem(path, stored));
        const std::string held = server.GetItem(path);
        EXPECT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_EQ(recorder.WrittenReports()[0].success, c.written);
        EXPECT_EQ(MessageTexts(recorder).size(), c.written ? 0u : 1u);
        EXPECT_EQ(server.GetItem(path), held);
        if (!c.written)
        {
            EXPECT_TRUE(MessageTexts(recorder)[0].Contains("Server returned result: (0) 412 ")) << MessageTexts(recorder)[0];
            EXPECT_TRUE(CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF").empty());
            continue;
        }
        EXPECT_EQ(CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF"), path);
        const auto added = recorder.AddedComponents();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].flags, 2);
        // The ETag taken is the server's: an update that names it is taken.
        icalcomponent_set_summary(item.component, "Ours again");
        recorder.Clear();
        EXPECT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_TRUE(recorder.WrittenReports()[0].success);
        EXPECT_NE(server.GetItem(path).find("SUMMARY:Ours again"), std::string::npos);
    }
}

namespace
{
size_t Collect(char* data, size_t size, size_t count, void* text)
{
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

// The request as Radicale answers it, for the scripted server to send on.
CScriptedHttpServer::Reply Forwarded(CRadicaleServer& radicale, const CScriptedHttpServer::Request& request)
{
    CURL* curl = curl_easy_init();
    const std::string url = radicale.Url(request.path) + (request.query.empty() ? "" : "?" + request.query);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty())
    {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    std::istringstream head(request.head);
    std::string line;
    std::getline(head, line);   // the request line
    while (std::getline(head, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string name = wxString::FromUTF8(line.substr(0, line.find(':'))).Lower().ToStdString();
        if (!line.empty() && name != "host" && name != "content-length" && name != "expect" && name != "connection")
            headers = curl_slist_append(headers, line.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    std::string body, replyHead;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(&body));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void*>(&replyHead));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    long status = 502;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    std::string kept;
    std::istringstream lines(replyHead);
    std::getline(lines, line);   // the status line
    while (std::getline(lines, line))
    {
        const std::string name = wxString::FromUTF8(line.substr(0, line.find(':'))).Lower().ToStdString();
        if (line.find(':') != std::string::npos && name != "content-length" && name != "transfer-encoding" &&
            name != "connection")
            kept += line + (line.back() == '\r' ? "\n" : "\r\n");
    }
    return CScriptedHttpServer::Answer(static_cast<int>(status), body, kept);
}

// Radicale with the collection "/alice/work/" behind the scripted server, which forwards every
// request and loses the replies of the next `losing` PUTs (Radicale has stored them); a
// calendar on it whose thread has found the collection. Start() again is a restart of the
// calendar's thread. With credentialsInUrl the calendar's address holds the user name and the
// password too.
struct CLossyRadicale
{
    explicit CLossyRadicale(bool credentialsInUrl = false)
    {
        ready = radicale.Start() && radicale.MakeCalendar("/alice/work/", "Work", "VEVENT,VTODO");
        front.SetResponder([this](const CScriptedHttpServer::Request& request) {
            const CScriptedHttpServer::Reply reply = Forwarded(radicale, request);
            if (request.method == "PUT" && losing > 0)
            {
                --losing;
                return CScriptedHttpServer::Drop();
            }
            return reply;
        });
        CCalendar::Options o;
        o.url = front.Url("/");
        if (credentialsInUrl)
            o.url.insert(o.url.find("://") + 3, std::string(CRadicaleServer::c_User) + ":" + CRadicaleServer::c_Password + "@");
        o.calendar = "Work";
        o.dontSendContinue = true;
        calendar = std::make_unique<CCalendar>(o);
        ready = ready && Start();
    }
    bool Start()
    {
        thread = calendar->Thread();
        return thread->Initialize(nullptr, false) == SOURCE_RESULT_OK;
    }
    CSourceApiRecorder folders;   // the calendar's backup folder, where its thread keeps its records
    CRadicaleServer radicale;
    CScriptedHttpServer front;
    std::atomic<int> losing{0};
    std::unique_ptr<CCalendar> calendar;
    std::unique_ptr<CCalDAVThread> thread;
    bool ready = false;
};
}   // namespace

// The reply to an upload of a change is lost although Radicale stored it, and the user changes
// the item again before it is sent once more (also after a restart of the calendar's thread):
// the new change names the ETag (or the absence of a resource) the lost upload replaced,
// Radicale refuses that condition, and the change goes on top of the version it holds, as that
// is the one sent before, for a new item and for an update. When another client changed the
// item meanwhile, the refusal stands. A new item whose UID names no resource itself goes to the
// same resource at every try, so it is made once.
TEST(CalDAVUploadTest, AChangeMadeWhileAReplyWasLostGoesOnTopOfTheVersionSentBefore)
{
    CLossyRadicale lossy;
    ASSERT_TRUE(lossy.ready) << lossy.radicale.Log();
    CRadicaleServer& radicale = lossy.radicale;
    std::atomic<int>& losing = lossy.losing;
    std::unique_ptr<CCalDAVThread>& thread = lossy.thread;

    struct Case
    {
        const char* uid;
        bool written;          // the item was written before the lost reply
        bool theirs;           // another client changes it after the lost reply
        bool restart = false;  // the calendar's thread starts again after the lost reply
        const char* name = nullptr;   // the resource's name when it is not the UID
    };
    const Case cases[] = {
        {"new-1", false, false},
        {"kept-1", true, false},
        {"theirs-1", true, true},
        {"new-2", false, false, true},
        {"kept-2", true, false, true},
        {"theirs-2", true, true, true},
        // A UID that names no resource itself names the same one at every try.
        {"new 3", false, false, false, "15ed8dd2fa6064951cc90184985d8f0207ffc24552d62e1d9d22fd16aa60dd1f.ics"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uid);
        const std::string path = std::string("/alice/work/") + (c.name ? c.name : c.uid + std::string(".ics"));
        CSourceApiRecorder recorder;
        CParsedItem item(Item(c.uid, "VEVENT", "Before"));
        if (c.written)
        {
            ASSERT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
            icalcomponent_set_summary(item.component, "Sent with its reply lost");
        }
        losing = 1;
        EXPECT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
        ASSERT_NE(radicale.GetItem(path).find("SUMMARY:" + std::string(c.written ? "Sent with its reply lost" : "Before")),
                  std::string::npos);
        if (c.theirs)
        {
            ASSERT_TRUE(radicale.PutItem(path, Item(c.uid, "VEVENT", "Theirs")));
        }
        if (c.restart)
        {
            ASSERT_TRUE(lossy.Start());
        }
        recorder.Clear();
        icalcomponent_set_summary(item.component, "Changed again");
        EXPECT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_EQ(recorder.WrittenReports()[0].success, !c.theirs);
        const std::string held = radicale.GetItem(path);
        EXPECT_NE(held.find(c.theirs ? "SUMMARY:Theirs" : "SUMMARY:Changed again"), std::string::npos) << held;
        if (c.theirs)
        {
            ASSERT_EQ(MessageTexts(recorder).size(), 1u);
            EXPECT_TRUE(MessageTexts(recorder)[0].Contains("Server returned result: (0) 412 ")) << MessageTexts(recorder)[0];
            continue;
        }
        EXPECT_TRUE(MessageTexts(recorder).empty());
        EXPECT_EQ(CPluginHandler::GetXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF"), path);
        // The ETag taken is the server's: the next update goes through.
        icalcomponent_set_summary(item.component, "And again");
        EXPECT_EQ(thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
        EXPECT_NE(radicale.GetItem(path).find("SUMMARY:And again"), std::string::npos);
    }
    // One resource for each item.
    EXPECT_EQ(radicale.StoredNames("/alice/work/").size(), std::size(cases));
}

// An item is removed after an upload of it got no answer (Radicale stored it): the removal
// deletes the resource, also that of a new item, which has no href as its reply was lost, and
// the record of uploads without an answer forgets it. The record never keeps a password the
// calendar's address holds.
TEST(CalDAVRemoveTest, AnItemRemovedAfterAnUploadWithoutAnAnswerIsDeletedAndForgotten)
{
    struct Case
    {
        const char* uid;
        bool written;   // written before the upload whose reply is lost
        bool restart;   // the calendar's thread starts again before the removal
        bool credentialsInUrl;   // the calendar's address holds the user name and password
    };
    const Case cases[] = {{"new", false, false, false},
                          {"new-restarted", false, true, false},
                          {"kept", true, false, false},
                          {"new-restarted-address-with-password", false, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uid);
        CLossyRadicale lossy(c.credentialsInUrl);
        ASSERT_TRUE(lossy.ready) << lossy.radicale.Log();
        const std::string path = std::string("/alice/work/") + c.uid + ".ics";
        const wxString record = lossy.folders.Path(PATH_BACKUP) + "CalDAV Calendar-Work-Unanswered.txt";
        CSourceApiRecorder recorder;
        CParsedItem item(Item(c.uid, "VEVENT", "Sent"));
        if (c.written)
        {
            ASSERT_EQ(lossy.thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
            icalcomponent_set_summary(item.component, "Sent with its reply lost");
        }
        lossy.losing = 1;
        EXPECT_EQ(lossy.thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
        ASSERT_FALSE(lossy.radicale.GetItem(path).empty());
        ASSERT_TRUE(wxFileName::FileExists(record));
        // The record keeps the addresses without their user information.
        std::string kept;
        ASSERT_TRUE(CSafeFile::ReadAll(record, kept));
        EXPECT_EQ(kept.find(CRadicaleServer::c_Password), std::string::npos) << kept;
        EXPECT_EQ(kept.find(std::string(CRadicaleServer::c_User) + ":"), std::string::npos) << kept;
        if (c.restart)
        {
            ASSERT_TRUE(lossy.Start());
        }
        recorder.Clear();
        EXPECT_EQ(lossy.thread->RemoveItems(item.component), SOURCE_RESULT_OK);
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_TRUE(recorder.WrittenReports()[0].success);
        EXPECT_TRUE(MessageTexts(recorder).empty());
        EXPECT_EQ(lossy.radicale.GetItem(path), "");
        EXPECT_FALSE(wxFileName::FileExists(record));
    }
}

// The user changes an item again while the upload of his change before is on its way: both
// changes are made from what the calendar showed before the first went. The second goes after
// the first, over the version the first stored, and nobody is told of a conflict; meanwhile the
// offline copy keeps the second change waiting, and the calendar is not handed the first back,
// with an offline copy or without one (the second change, or a removal, waits in the queue).
TEST(CalDAVUploadTest, AChangeMadeWhileTheOneBeforeIsOnItsWayGoesAfterIt)
{
    struct Case
    {
        const char* name;
        bool isNew;     // the item is new: the first upload makes its resource
        bool copy;      // with an offline copy
        bool removed;   // the item is removed instead of changed a second time
    };
    const Case cases[] = {{"an update, with an offline copy", false, true, false},
                          {"an update", false, false, false},
                          {"a new item, with an offline copy", true, true, false},
                          {"a new item", true, false, false},
                          {"an update, removed meanwhile", false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSourceApiRecorder recorder;
        CTempDir folder;
        COffline offline(wxFileName(folder.File("offline.ics")));
        COffline* pOffline = c.copy ? &offline : nullptr;
        CRadicaleCalendar radicale({{"a.ics", Item("a")}}, pOffline);
        ASSERT_TRUE(radicale.ready) << radicale.server.Log();
        ASSERT_EQ(radicale.thread->ReadItems(pOffline, c_Never, false), SOURCE_RESULT_OK);
        const char* uid = c.isNew ? "n" : "a";
        const auto read = recorder.AddedComponents();
        const auto* shown = LastAdded(read, "a");
        ASSERT_TRUE(c.isNew || shown);
        CParsedItem base(c.isNew ? Item("n", "VEVENT", "New") : shown->ical);
        ASSERT_NE(base.component, nullptr);
        icalcomponent* first = icalcomponent_new_clone(base.component);
        icalcomponent_set_summary(first, "First");
        icalcomponent* second = icalcomponent_new_clone(base.component);
        icalcomponent_set_summary(second, "Second");
        // The loop keeps each change in the copy as it is made; the second waits in the queue
        // while the first is on its way.
        if (pOffline)
        {
            pOffline->WriteComponent(first);
            pOffline->WriteComponent(second);
        }
        CCalDAVHandler& handler = *radicale.calendar->handler;
        EXPECT_TRUE(c.removed ? handler.Remove({second}) : handler.Write({second}));
        recorder.Clear();
        EXPECT_EQ(radicale.thread->WriteItems(first, pOffline, false), SOURCE_RESULT_OK);
        if (pOffline)
        {
            ASSERT_NE(offline.GetComponent(uid), nullptr);
            EXPECT_STREQ(icalcomponent_get_summary(offline.GetComponent(uid)), "Second");
            EXPECT_TRUE(IsPending(offline, uid));
        }
        EXPECT_EQ(LastAdded(recorder.AddedComponents(), uid), nullptr);
        // The loop takes the second change out of the queue to send it.
        while (AsyncOperation* queued = handler.GetOperation(true, false))
            delete queued;
        if (c.removed)
        {
            icalcomponent_free(first);
            icalcomponent_free(second);
            continue;
        }
        EXPECT_EQ(radicale.thread->WriteItems(second, pOffline, false), SOURCE_RESULT_OK);
        const auto added = recorder.AddedComponents();
        const auto* handed = LastAdded(added, uid);
        ASSERT_NE(handed, nullptr);
        EXPECT_NE(handed->ical.find("SUMMARY:Second"), std::string::npos) << handed->ical;
        ASSERT_EQ(recorder.WrittenReports().size(), 2u);
        EXPECT_TRUE(recorder.WrittenReports()[0].success);
        EXPECT_TRUE(recorder.WrittenReports()[1].success);
        EXPECT_TRUE(MessageTexts(recorder).empty());
        EXPECT_NE(radicale.server.GetItem(std::string("/alice/work/") + uid + ".ics").find("SUMMARY:Second"),
                  std::string::npos);
        if (pOffline)
        {
            EXPECT_STREQ(icalcomponent_get_summary(offline.GetComponent(uid)), "Second");
            EXPECT_FALSE(IsPending(offline, uid));
        }
        icalcomponent_free(first);
        icalcomponent_free(second);
    }
}

// The user changes an item again while the upload of his change before is on its way, and the
// program ends before the second change went: the change as it is kept for the next start (in
// the offline copy, or without one in the file of changes not sent) names the version the first
// upload stored, so that after the restart it goes over that version instead of meeting 412,
// told as a conflict of the user with himself; for a new item too, whose first upload made it.
TEST(CalDAVUploadTest, AChangeKeptForTheNextStartGoesOverTheVersionStoredBeforeTheQuit)
{
    for (const bool isNew : {false, true})
    {
        SCOPED_TRACE(isNew ? "a new item" : "an update");
        CSourceApiRecorder recorder;
        CRadicaleCalendar radicale({{"a.ics", Item("a")}});
        ASSERT_TRUE(radicale.ready) << radicale.server.Log();
        ASSERT_EQ(radicale.thread->ReadItems(nullptr, c_Never, false), SOURCE_RESULT_OK);
        const char* uid = isNew ? "n" : "a";
        const auto read = recorder.AddedComponents();
        const auto* shown = LastAdded(read, "a");
        ASSERT_NE(shown, nullptr);
        CParsedItem first(isNew ? Item("n", "VEVENT", "First") : shown->ical);
        CParsedItem second(isNew ? Item("n", "VEVENT", "Second") : shown->ical);
        ASSERT_TRUE(first.component && second.component);
        icalcomponent_set_summary(first.component, "First");
        icalcomponent_set_summary(second.component, "Second");
        EXPECT_EQ(radicale.thread->WriteItems(first.component, nullptr, false), SOURCE_RESULT_OK);
        // Kept for the next start as the quit keeps it.
        radicale.thread->BeforeOfflineWrite(second.component);
        std::unique_ptr<CCalDAVThread> again = radicale.calendar->Thread();
        ASSERT_EQ(again->Initialize(nullptr, false), SOURCE_RESULT_OK);
        recorder.Clear();
        EXPECT_EQ(again->WriteItems(second.component, nullptr, false), SOURCE_RESULT_OK);
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_TRUE(recorder.WrittenReports()[0].success);
        EXPECT_TRUE(MessageTexts(recorder).empty());
        EXPECT_NE(radicale.server.GetItem(std::string("/alice/work/") + uid + ".ics").find("SUMMARY:Second"),
                  std::string::npos);
    }
}

// The record of uploads without an answer is the program's own file, but a disk may cut it
// short or damage it: what cannot be read is logged and left out, and uploads go on as without
// a record; the next upload without an answer writes a whole one again. Bytes that are no UTF-8
// in a URL are read, and written again, as they can be.
TEST(CalDAVUploadTest, ADamagedRecordOfUploadsWithoutAnAnswerIsLoggedAndLeftOut)
{
    const std::string header = "Toskavelin CalDAV uploads without an answer 1\n";
    struct Case
    {
        std::string text;
        bool damaged;   // logged and left out; else its upload stays in the record
    };
    const Case cases[] = {
        {"not a record", true},
        {header + "http://127.0.0.1/alice/work/x.ics\n99\nshort\n", true},
        {header + "http://127.0.0.1/alice/work/x.ics\nabc\n\n", true},
        {header + "http://127.0.0.1/alice/work/x.ics", true},
        // One past U+10FFFF.
        {header + "http://127.0.0.1/alice/work/\xF4\x90\x80\x80.ics\n3\nabc\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CLossyRadicale lossy;
        ASSERT_TRUE(lossy.ready) << lossy.radicale.Log();
        const wxString record = lossy.folders.Path(PATH_BACKUP) + "CalDAV Calendar-Work-Unanswered.txt";
        ASSERT_TRUE(CTempDir::WriteFile(record, c.text));
        CSourceApiRecorder recorder;
        CParsedItem item(Item("after-damage", "VEVENT", "Sent"));
        lossy.losing = 1;
        EXPECT_EQ(lossy.thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
        EXPECT_EQ(recorder.Logged(1, "The record of uploads without an answer \"" + record +
                                         "\" cannot be read; what it holds is left out."),
                  c.damaged);
        ASSERT_TRUE(lossy.Start());
        icalcomponent_set_summary(item.component, "Sent again");
        EXPECT_EQ(lossy.thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
        ASSERT_FALSE(recorder.WrittenReports().empty());
        EXPECT_TRUE(recorder.WrittenReports().back().success);
        EXPECT_NE(lossy.radicale.GetItem("/alice/work/after-damage.ics").find("SUMMARY:Sent again"), std::string::npos);
        EXPECT_EQ(wxFileName::FileExists(record), !c.damaged);
    }
}

TEST(CalDAVUploadTest, ConditionalHeadersBodyAndTarget)
{
    struct Case
    {
        const char* name;
        std::string href;              // stored on the item; "" for none
        std::string etag;              // stored on the item; "" for none
        bool unconditional;            // 127.0.0.1 on the unconditional-update host list
        const char* path;              // where the PUT goes
        const char* header;            // the conditional header, "" for none
    };
    CScriptedHttpServer other;
    const Case cases[] = {
        {"new", "", "", false, "/cal/new@x.ics", "If-None-Match: *"},
        {"known", "/cal/known.ics", "\"e1\"", false, "/cal/known.ics", "If-Match: \"e1\""},
        {"no etag", "/cal/noetag.ics", "", false, "/cal/noetag.ics", "If-Match:*"},
        {"unconditional", "/cal/known.ics", "\"e1\"", true, "/cal/known.ics", ""},
        {"forged", other.Url("/cal/evil.ics"), "\"e1\"", false, "/cal/forged.ics", "If-None-Match: *"},
        // An ETag read from a reply never adds a header of its own.
        {"line breaks", "/cal/known.ics", "\"e1\"\r\nX-Evil: 1", false, "/cal/known.ics", "If-Match: \"e1\"X-Evil: 1"},
    };
    for (const Case& c : cases)
    {
        CSourceApiRecorder recorder;
        COnlineServicesForTests services;
        if (c.unconditional)
            ListLoopback(services, COnlineServices::HOSTS_UNCONDITIONAL_UPDATE);
        CScriptedHttpServer server;
        server.Script(c.path, {CScriptedHttpServer::Answer(201, "", "ETag: \"new-tag\"\r\n")});
        CScriptedCalendar calendar(server, {});
        const std::string uid = c.name == std::string("new") ? "new@x" : c.name == std::string("forged") ? "forged" : "u";
        CParsedItem item(Item(uid, "VEVENT", "Timed without an end"));
        if (!c.href.empty())
            CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF", wxString::FromUTF8(c.href));
        if (!c.etag.empty())
            CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-ETAG", wxString::FromUTF8(c.etag));
        EXPECT_EQ(calendar.thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK) << c.name;
        const auto puts = RequestsTo(server, "PUT");
        ASSERT_EQ(puts.size(), 1u) << c.name;
        const auto& put = puts[0];
        EXPECT_EQ(put.path, c.path) << c.name;
        EXPECT_EQ(put.Header("Content-Type"), "text/calendar") << c.name;
        EXPECT_FALSE(put.HasHeader("X-Evil")) << put.head;
        EXPECT_EQ(put.HasHeader("If-Match") || put.HasHeader("If-None-Match"), *c.header != 0) << c.name;
        if (*c.header)
        {
            EXPECT_NE(put.head.find(std::string("\r\n") + c.header + "\r\n"), std::string::npos) << put.head;
        }
        EXPECT_NE(put.body.find("PRODID:-//Toskavelin/CalDAVPlugin V1.8//EN\r\n"), std::string::npos) << put.body;
        EXPECT_NE(put.body.find("VERSION:2.0\r\n"), std::string::npos);
        EXPECT_EQ(put.body.find("METHOD:"), std::string::npos);
        EXPECT_NE(put.body.find("DTEND:20260105T100000Z\r\n"), std::string::npos) << put.body;
        // The item in the store carries its resource's path and the new ETag.
        const auto added = recorder.AddedComponents();
        ASSERT_EQ(added.size(), 1u) << c.name;
        EXPECT_EQ(added[0].flags, 2);
        EXPECT_EQ(PropertyOf(added[0].ical, "X-TOSKAVELIN-CALDAV-ETAG"), "\"new-tag\"") << c.name;
        EXPECT_EQ(PropertyOf(added[0].ical, "X-TOSKAVELIN-CALDAV-HREF"), c.path) << c.name;
        ASSERT_EQ(recorder.WrittenReports().size(), 1u);
        EXPECT_TRUE(recorder.WrittenReports()[0].success) << c.name;
    }
    EXPECT_TRUE(other.Requests().empty());
}

TEST(CalDAVUploadTest, AServerOutOfReachQueuesTheChangeAgain)
{
    struct Case
    {
        const char* name;
        bool reachable;
        bool stalls;   // takes the request and never answers
        bool silent;
        uint32_t result;
        size_t messages;
        size_t reports;
    };
    const Case cases[] = {
        // The editor hears at the first try that it is not written yet.
        {"gone", false, false, false, SOURCE_RESULT_NO_CONNECTION, 0, 1},
        // The server may have taken it: sent again, it is known by what the server holds.
        {"stalled", true, true, false, SOURCE_RESULT_NO_CONNECTION, 0, 1},
        {"refused", true, false, false, SOURCE_RESULT_OK, 1, 1},
        {"refused silently", true, false, true, SOURCE_RESULT_OK, 0, 1},
    };
    for (const Case& c : cases)
    {
        CSourceApiRecorder recorder;
        COnlineServicesForTests services;
        services.SetStallSeconds(1);
        auto server = std::make_unique<CScriptedHttpServer>();
        server->Script("/cal/new.ics", {c.stalls ? CScriptedHttpServer::Stall() : CScriptedHttpServer::Answer(500)});
        CScriptedCalendar calendar(*server, {});
        if (!c.reachable)
            server.reset();
        CParsedItem item(Item("new"));
        EXPECT_EQ(calendar.thread->WriteItems(item.component, nullptr, c.silent), c.result) << c.name;
        EXPECT_EQ(MessageTexts(recorder).size(), c.messages) << c.name;
        EXPECT_EQ(recorder.WrittenReports().size(), c.reports) << c.name;
        for (const auto& report : recorder.WrittenReports())
            EXPECT_FALSE(report.success);
        CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF", "/cal/new.ics");
        if (!c.reachable || c.stalls)
        {
            EXPECT_EQ(calendar.thread->RemoveItems(item.component), SOURCE_RESULT_NO_CONNECTION);
        }
    }
}

// A transfer stopped half-way (the program quits) is no failure of the server: the change stays
// queued for the next try, the user is shown nothing and the editor is told nothing.
TEST(CalDAVUploadTest, AStopDuringATransferKeepsTheChangeAndTellsNothing)
{
    for (const bool remove : {false, true})
    {
        SCOPED_TRACE(remove ? "a removal" : "an upload");
        CSourceApiRecorder recorder;
        CScriptedHttpServer server;
        server.Script("/cal/one.ics", {CScriptedHttpServer::Stall()});
        CScriptedCalendar calendar(server, {});
        CCalDAVThread* thread = calendar.thread.get();
        CParsedItem item(Item("one"));
        CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF", "/cal/one.ics");
        CActWhen stopper([&] { return !RequestsTo(server, remove ? "DELETE" : "PUT").empty(); },
                         [&] { thread->StopTransfers(); });
        const uint32_t result = remove ? thread->RemoveItems(item.component) : thread->WriteItems(item.component, nullptr, false);
        stopper.Join();
        EXPECT_EQ(result, SOURCE_RESULT_NO_CONNECTION);
        EXPECT_TRUE(recorder.WrittenReports().empty());
        EXPECT_TRUE(MessageTexts(recorder).empty()) << MessageTexts(recorder)[0];
    }
}

// libcurl's reason for a failed upload or removal reaches the log with the calendar's name and
// without the password of an address in it: here the proxy's, which libcurl quotes whole when
// it cannot use it.
TEST(CalDAVUploadTest, ATransferErrorIsLoggedForItsCalendarWithoutAPassword)
{
    for (const bool remove : {false, true})
    {
        SCOPED_TRACE(remove ? "a removal" : "an upload");
        CSourceApiRecorder recorder;
        CScriptedHttpServer server;
        CScriptedCalendar calendar(server, {});
        CalDAVSettings* settings = calendar.calendar->handler->DuplicateSettings();
        settings->proxy = "xyz://bob:Pl4nted@127.0.0.1:1";
        CCalDAVThread thread(calendar.calendar->handler.get(), settings);
        CParsedItem item(Item("one"));
        CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF", "/cal/one.ics");
        const uint32_t result = remove ? thread.RemoveItems(item.component) : thread.WriteItems(item.component, nullptr, false);
        EXPECT_EQ(result, SOURCE_RESULT_NO_CONNECTION);
        EXPECT_TRUE(recorder.Logged("Work: Curl error: Unsupported proxy scheme for 'xyz://bob:")) << recorder.LogText();
        for (const auto& line : recorder.LogLines())
            EXPECT_FALSE(line.text.Contains("Pl4nted")) << line.text;
        EXPECT_TRUE(RequestsTo(server, remove ? "DELETE" : "PUT").empty());
    }
}

// ---- Deletions ----------------------------------------------------------------------------------

TEST(CalDAVRemoveTest, AResourceGoneAlreadyCountsAsDeleted)
{
    struct Case
    {
        int status;
        uint32_t result;
        bool message;
    };
    for (const Case c : {Case{204, SOURCE_RESULT_OK, false}, Case{200, SOURCE_RESULT_OK, false},
                         Case{404, SOURCE_RESULT_OK, false}, Case{410, SOURCE_RESULT_OK, false},
                         Case{500, SOURCE_RESULT_FAILED, true}, Case{412, SOURCE_RESULT_FAILED, true}})
    {
        CSourceApiRecorder recorder;
        CScriptedHttpServer server;
        server.Script("/cal/one.ics", {CScriptedHttpServer::Answer(c.status)});
        server.Script("/cal/two.ics", {CScriptedHttpServer::Answer(204)});
        CScriptedCalendar calendar(server, {});
        CParsedItem one(Item("one")), two(Item("two"));
        CPluginHandler::CreateXProperty(one.component, "X-TOSKAVELIN-CALDAV-HREF", "/cal/one.ics");
        CPluginHandler::CreateXProperty(two.component, "X-TOSKAVELIN-CALDAV-HREF", server.Url("/cal/two.ics"));
        CPluginHandler::CreateXProperty(one.component, "X-TOSKAVELIN-CALDAV-ETAG", "\"e\"");
        // One operation for both: the second goes when the first counts as done.
        EXPECT_EQ(calendar.thread->RemoveItems(CIcalComponentArray{one.component, two.component}), c.result) << c.status;
        const auto deletes = RequestsTo(server, "DELETE");
        ASSERT_EQ(deletes.size(), c.result == SOURCE_RESULT_OK ? 2u : 1u) << c.status;
        EXPECT_EQ(deletes[0].path, "/cal/one.ics");
        EXPECT_FALSE(deletes[0].HasHeader("If-Match"));
        const auto messages = MessageTexts(recorder);
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u) << c.status;
        if (c.message)
        {
            EXPECT_TRUE(messages[0].Contains("CalDAV Error (Work)!\nUnable to delete the event.Server returned result: (0) " +
                                             std::to_string(c.status) + " "))
                << messages[0];
        }
        const auto reports = recorder.WrittenReports();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports[0].success, c.result == SOURCE_RESULT_OK) << c.status;
    }
}

TEST(CalDAVRemoveTest, AnItemWithoutAnHrefOfThisServerSendsNothing)
{
    CScriptedHttpServer other;
    other.Script("/cal/evil.ics", {CScriptedHttpServer::Answer(204)});
    for (const std::string& href : {std::string(), other.Url("/cal/evil.ics")})
    {
        CSourceApiRecorder recorder;
        CScriptedHttpServer server;
        CScriptedCalendar calendar(server, {});
        CParsedItem item(Item("one"));
        if (!href.empty())
            CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF", wxString::FromUTF8(href));
        EXPECT_EQ(calendar.thread->RemoveItems(item.component), SOURCE_RESULT_FAILED) << href;
        EXPECT_TRUE(RequestsTo(server, "DELETE").empty());
        ASSERT_EQ(MessageTexts(recorder).size(), 1u);
        EXPECT_TRUE(MessageTexts(recorder)[0].Contains("Unable to delete the event.")) << MessageTexts(recorder)[0];
    }
    EXPECT_TRUE(other.Requests().empty());
}

TEST(CalDAVRemoveTest, RadicaleLosesTheResource)
{
    CSourceApiRecorder recorder;
    CRadicaleCalendar radicale({{"gone.ics", Item("gone")}, {"kept.ics", Item("kept")}});
    ASSERT_TRUE(radicale.ready) << radicale.server.Log();
    CRadicaleServer& server = radicale.server;
    CCalDAVThread* thread = radicale.thread.get();
    CParsedItem item(Item("gone"));
    CPluginHandler::CreateXProperty(item.component, "X-TOSKAVELIN-CALDAV-HREF", "/alice/work/gone.ics");
    EXPECT_EQ(thread->RemoveItems(item.component), SOURCE_RESULT_OK);
    EXPECT_EQ(server.StoredNames("/alice/work/"), std::vector<std::string>{"kept.ics"});
    // Once more: gone already, still done.
    EXPECT_EQ(thread->RemoveItems(item.component), SOURCE_RESULT_OK);
    EXPECT_TRUE(MessageTexts(recorder).empty());
}

TEST(CalDAVUploadTest, HostsOfTheCalendarQueryListGetOlsonZoneNames)
{
    const std::string builtIn = "/freeassociation.sourceforge.net/Europe/Helsinki";
    for (const bool listed : {false, true})
    {
        CSourceApiRecorder recorder;
        COnlineServicesForTests services;
        if (listed)
            ListLoopback(services, COnlineServices::HOSTS_CALENDAR_QUERY);
        CScriptedHttpServer server;
        server.Script("/cal/zoned.ics", {CScriptedHttpServer::Answer(201)});
        CScriptedCalendar calendar(server, {});
        CParsedItem item(Item("zoned", "VEVENT", "In Helsinki", "DTEND;TZID=" + builtIn + ":20260105T120000\r\n"));
        ASSERT_NE(item.component, nullptr);
        icalproperty* start = icalcomponent_get_first_property(item.component, ICAL_DTSTART_PROPERTY);
        icalproperty_set_dtstart(start, icaltime_from_string("20260105T100000"));
        icalproperty_add_parameter(start, icalparameter_new_tzid(builtIn.c_str()));
        EXPECT_EQ(calendar.thread->WriteItems(item.component, nullptr, false), SOURCE_RESULT_OK);
        const auto puts = RequestsTo(server, "PUT");
        ASSERT_EQ(puts.size(), 1u);
        const std::string body = Unfolded(puts[0].body);
        EXPECT_NE(body.find("BEGIN:VTIMEZONE"), std::string::npos) << body;
        const std::string zone = listed ? "Europe/Helsinki" : builtIn;
        EXPECT_NE(body.find("\nTZID:" + zone + "\r\n"), std::string::npos) << body;
        EXPECT_NE(body.find("DTSTART;TZID=" + zone + ":20260105T100000"), std::string::npos) << body;
        EXPECT_NE(body.find("DTEND;TZID=" + zone + ":20260105T120000"), std::string::npos) << body;
        EXPECT_EQ(body.find("freeassociation") == std::string::npos, listed) << body;
    }
}

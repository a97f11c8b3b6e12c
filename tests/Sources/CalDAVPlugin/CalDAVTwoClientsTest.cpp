// A CalDAV calendar shared with another client: vdirsyncer, syncing the same Radicale collection
// with a folder of its own, sees what we create, change and delete, and what it does reaches
// us at the next poll. The whole source with its sync loop keeps the calendar visible and the
// edits pending while Radicale is stopped, and sends every edit once it is back.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CalDAVTestCalendar.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "TempDir.h"
#include "TestClock.h"
#include "Vdirsyncer.h"

namespace
{
const icaltimetype c_Never = icaltime_null_time();

// Whether the iCalendar text holds the property line as it is.
bool HasLine(const std::string& ical, const std::string& line)
{
    const std::string text = "\n" + Unfolded(ical);
    return text.find("\n" + line + "\r\n") != std::string::npos || text.find("\n" + line + "\n") != std::string::npos;
}

std::set<wxString> AddedIds(CSourceApiRecorder& recorder, int flags = -1)
{
    std::set<wxString> ids;
    for (const auto& component : recorder.AddedComponents())
        if (flags < 0 || component.flags == flags)
            ids.insert(component.uid);
    return ids;
}

// The text of the last component handed to the store for the UID ("" when none was).
std::string LastAddedText(CSourceApiRecorder& recorder, const wxString& uid)
{
    std::string text;
    for (const auto& component : recorder.AddedComponents())
        if (component.uid == uid)
            text = component.ical;
    return text;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

void ExpectNoSecretLogged(CSourceApiRecorder& recorder, CLogCapture& capture)
{
    capture.Flush();
    for (const auto& line : recorder.LogLines())
        EXPECT_FALSE(line.text.Contains(CRadicaleServer::c_Password)) << line.text;
    EXPECT_FALSE(capture.All().Contains(CRadicaleServer::c_Password));
}
}   // namespace

TEST(CalDAVTwoClientsTest, EachClientSeesWhatTheOtherDid)
{
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CTempDir folder;
    COffline offline(wxFileName(folder.File("offline.ics")));
    CRadicaleServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(server.MakeCalendar("/alice/work/", "Work", "VEVENT,VTODO"));
    CVdirsyncer other(server.Url("/"), CRadicaleServer::c_User, CRadicaleServer::c_Password, "work");
    ASSERT_TRUE(other.Discover()) << other.Output();
    CCalendar::Options o;
    o.url = server.Url("/");
    o.calendar = "Work";
    // Radicale never answers "Expect: 100-continue": without this each upload waits a second.
    o.dontSendContinue = true;
    CCalendar calendar(o);
    auto thread = calendar.Thread();
    ASSERT_EQ(thread->Initialize(&offline, false), SOURCE_RESULT_OK);
    ASSERT_EQ(thread->ReadItems(&offline, c_Never, false), SOURCE_RESULT_OK);

    // What we make, change and delete, the other client sees with the same UID, summary and times.
    CParsedItem event(Item("ours-event", "VEVENT", "Planning", "DTEND:20260105T113000Z\r\n"));
    CParsedItem task(Item("ours-task", "VTODO", "Write the report", "DUE:20260107T170000Z\r\n"));
    CParsedItem doomed(Item("ours-doomed", "VEVENT", "Theirs to delete", "DTEND:20260105T110000Z\r\n"));
    for (icalcomponent* item : {event.component, task.component, doomed.component})
        EXPECT_EQ(thread->WriteItems(item, &offline, false), SOURCE_RESULT_OK);
    ASSERT_TRUE(other.Sync()) << other.Output();
    EXPECT_TRUE(HasLine(other.ItemOf("ours-event"), "SUMMARY:Planning")) << other.ItemOf("ours-event");
    EXPECT_TRUE(HasLine(other.ItemOf("ours-event"), "DTSTART:20260105T100000Z"));
    EXPECT_TRUE(HasLine(other.ItemOf("ours-event"), "DTEND:20260105T113000Z"));
    EXPECT_TRUE(HasLine(other.ItemOf("ours-task"), "SUMMARY:Write the report")) << other.ItemOf("ours-task");
    EXPECT_TRUE(HasLine(other.ItemOf("ours-task"), "DUE:20260107T170000Z"));
    EXPECT_EQ(other.Items().size(), 3u);

    icalcomponent_set_summary(event.component, "Planning moved");
    EXPECT_EQ(thread->WriteItems(event.component, &offline, false), SOURCE_RESULT_OK);
    EXPECT_EQ(thread->RemoveItems(task.component), SOURCE_RESULT_OK);
    ASSERT_TRUE(other.Sync()) << other.Output();
    EXPECT_TRUE(HasLine(other.ItemOf("ours-event"), "SUMMARY:Planning moved")) << other.ItemOf("ours-event");
    EXPECT_EQ(other.ItemOf("ours-task"), "");
    EXPECT_EQ(other.Items().size(), 2u);
    for (const auto& report : recorder.WrittenReports())
        EXPECT_TRUE(report.success) << report.id;

    // What the other client makes, changes and deletes reaches us at the next poll.
    ASSERT_TRUE(other.PutItem("theirs", Item("theirs", "VTODO", "Their task")));
    ASSERT_TRUE(other.PutItem("ours-event", Item("ours-event", "VEVENT", "Changed by them", "DTEND:20260105T113000Z\r\n")));
    ASSERT_TRUE(other.RemoveItem("ours-doomed"));
    ASSERT_TRUE(other.Sync()) << other.Output();
    recorder.Clear();
    EXPECT_EQ(thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    EXPECT_EQ(AddedIds(recorder, 0x8002), (std::set<wxString>{"theirs", "ours-event"}));
    // The resource we deleted ourselves is reported gone as well; the store has it no more.
    EXPECT_EQ(AddedIds(recorder, 0x8004), (std::set<wxString>{"ours-doomed", "ours-task"}));
    EXPECT_TRUE(HasLine(LastAddedText(recorder, "ours-event"), "SUMMARY:Changed by them"));
    EXPECT_TRUE(HasLine(LastAddedText(recorder, "theirs"), "SUMMARY:Their task"));
    ASSERT_NE(offline.GetComponent("theirs"), nullptr);
    EXPECT_EQ(std::string(icalcomponent_get_summary(offline.GetComponent("ours-event"))), "Changed by them");
    EXPECT_EQ(offline.GetComponent("ours-doomed"), nullptr);
    ASSERT_TRUE(offline.SaveChanges(false));
    EXPECT_EQ(Count(CTempDir::ReadFile(folder.File("offline.ics")), "UPLOAD-PENDING"), 0u);

    // Nothing changed since: the ctag alone is asked for.
    recorder.Clear();
    EXPECT_EQ(thread->ReadItems(&offline, c_ReadBefore, true), SOURCE_RESULT_OK);
    EXPECT_EQ(recorder.CountLogged("Making request:"), 1u);
    EXPECT_TRUE(recorder.AddedComponents().empty());

    // Our copy of the event still names the ETag of our own last upload: the other client's
    // change wins, and we are told.
    icalcomponent_set_summary(event.component, "Ours too late");
    EXPECT_EQ(thread->WriteItems(event.component, &offline, false), SOURCE_RESULT_OK);
    ASSERT_EQ(recorder.WrittenReports().size(), 1u);
    EXPECT_FALSE(recorder.WrittenReports()[0].success);
    ASSERT_EQ(MessageTexts(recorder).size(), 1u);
    EXPECT_TRUE(MessageTexts(recorder)[0].Contains("\n\nServer returned result: (0) 412 ")) << MessageTexts(recorder)[0];
    ASSERT_TRUE(other.Sync()) << other.Output();
    EXPECT_TRUE(HasLine(other.ItemOf("ours-event"), "SUMMARY:Changed by them")) << other.ItemOf("ours-event");
    ExpectNoSecretLogged(recorder, capture);
}

TEST(CalDAVTwoClientsTest, TheLoopKeepsEditsWhileTheServerIsAwayAndSendsThemWhenItIsBack)
{
    CTestClock clock;
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CRadicaleServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(server.MakeCalendar("/alice/work/", "Work", "VEVENT,VTODO"));
    ASSERT_TRUE(server.StoreItem("/alice/work/", "e1.ics", Item("e1", "VEVENT", "One")));
    ASSERT_TRUE(server.StoreItem("/alice/work/", "e2.ics", Item("e2", "VEVENT", "Two")));
    CVdirsyncer other(server.Url("/"), CRadicaleServer::c_User, CRadicaleServer::c_Password, "work");
    ASSERT_TRUE(other.Discover()) << other.Output();
    ASSERT_TRUE(other.Sync()) << other.Output();

    CCalendar::Options o;
    o.url = server.Url("/");
    o.calendar = "Work";
    o.keepOfflineCopy = true;
    o.pollMinutes = 1;
    o.dontSendContinue = true;
    CCalendar calendar(o);
    CCalDAVHandler& handler = *calendar.handler;
    handler.Initialize(nullptr);
    ASSERT_NE(handler.GetThread(), nullptr);
    const wxString offlineFile = handler.GetOfflineCopy();

    auto drive = [&](const std::function<bool()>& done, int steps = 600) {
        return DriveLoop(clock, [&] { return handler.GetThread(); }, done, steps, 5);
    };
    auto statuses = [&] { return TrayStatusCodes(recorder); };
    // How the passes of the loop that ended after the first `from` statuses ended (a pass
    // shows 2 while it runs, then 0 or 1).
    auto passEnds = [&](size_t from) {
        const std::vector<int> all = statuses();
        std::vector<int> ends;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i] != 2)
                ends.push_back(all[i]);
        return ends;
    };

    ASSERT_TRUE(handler.Read());
    ASSERT_TRUE(drive([&] { return AddedIds(recorder).size() == 2 && statuses().size() >= 2; }));
    EXPECT_EQ(statuses().back(), 0);

    // The other client's changes arrive with the next poll; then polls ask for the ctag only.
    ASSERT_TRUE(other.PutItem("e1", Item("e1", "VEVENT", "One changed by them")));
    ASSERT_TRUE(other.PutItem("e3", Item("e3", "VTODO", "Three by them")));
    ASSERT_TRUE(other.Sync()) << other.Output();
    recorder.Clear();
    ASSERT_TRUE(drive([&] { return AddedIds(recorder, 0x8002) == std::set<wxString>{"e1", "e3"}; }));
    recorder.Clear();
    ASSERT_TRUE(drive([&] { return recorder.CountLogged("has not changed -> Do nothing.") == 1; }));
    EXPECT_EQ(recorder.CountLogged("Making request:"), 1u);

    // The server goes away: the calendar is shown from the offline copy, the tray says offline,
    // and the user hears of it once however often the loop tries again.
    server.Stop();
    recorder.Clear();
    ASSERT_TRUE(handler.Read());
    ASSERT_TRUE(drive([&] { return statuses().size() >= 2; }));
    EXPECT_EQ(statuses(), (std::vector<int>{2, 1}));
    EXPECT_EQ(AddedIds(recorder), (std::set<wxString>{"e1", "e2", "e3"}));
    CParsedItem changed(LastAddedText(recorder, "e1")), gone(LastAddedText(recorder, "e2"));
    ASSERT_NE(changed.component, nullptr);
    ASSERT_NE(gone.component, nullptr);
    icalcomponent_set_summary(changed.component, "One changed offline");
    icalcomponent_add_property(changed.component, icalproperty_new_lastmodified(icaltime_from_string("20261227T000000Z")));
    CParsedItem made(Item("e4", "VTODO", "Four made offline", "LAST-MODIFIED:20261227T000000Z\r\n"));
    ASSERT_TRUE(handler.Write(CIcalComponentArray{changed.component}));
    ASSERT_TRUE(handler.Write(CIcalComponentArray{made.component}));
    ASSERT_TRUE(handler.Remove(CIcalComponentArray{gone.component}));
    // The removed item stays in the copy only as its removal, waiting to be sent.
    ASSERT_TRUE(drive([&] {
        const std::string text = CTempDir::ReadFile(offlineFile);
        return Count(text, "UPLOAD-PENDING") == 2 && Count(text, "REMOVE-PENDING") == 1 && Count(text, "UID:e2") == 1;
    }));
    // A few more attempts, each ending offline.
    const size_t offlineFrom = statuses().size();
    ASSERT_TRUE(drive([&] { return passEnds(offlineFrom).size() >= 3; }, 3000));
    EXPECT_EQ(passEnds(offlineFrom), std::vector<int>(passEnds(offlineFrom).size(), 1));
    ASSERT_EQ(MessageTexts(recorder).size(), 1u);
    EXPECT_TRUE(MessageTexts(recorder)[0].EndsWith("Error downloading the data from the url:\n" +
                                                   server.Url("/alice/work/")))
        << MessageTexts(recorder)[0];
    EXPECT_TRUE(recorder.WrittenReports().empty());

    // Back on the same port: every edit reaches the server once, and the other client sees it.
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(drive([&] { return recorder.WrittenReports().size() >= 3 && statuses().back() == 0; }));
    ASSERT_TRUE(drive([&] {
        const std::string text = CTempDir::ReadFile(offlineFile);
        return Count(text, "UPLOAD-PENDING") == 0 && Count(text, "UID:e2") == 0;
    }));
    // Two more polls.
    const size_t onlineFrom = statuses().size();
    ASSERT_TRUE(drive([&] { return passEnds(onlineFrom).size() >= 2; }, 3000));
    for (const auto& report : recorder.WrittenReports())
        EXPECT_TRUE(report.success) << report.id;
    EXPECT_EQ(recorder.WrittenReports().size(), 3u);
    ASSERT_TRUE(other.Sync()) << other.Output();
    EXPECT_TRUE(HasLine(other.ItemOf("e1"), "SUMMARY:One changed offline")) << other.ItemOf("e1");
    EXPECT_TRUE(HasLine(other.ItemOf("e4"), "SUMMARY:Four made offline")) << other.ItemOf("e4");
    EXPECT_EQ(other.ItemOf("e2"), "");
    EXPECT_EQ(other.Items().size(), 3u);
    EXPECT_EQ(MessageTexts(recorder).size(), 1u);
    ExpectNoSecretLogged(recorder, capture);
    handler.SetEnabled(false);
}

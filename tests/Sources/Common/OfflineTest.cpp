// The offline copy: loading, saving through a renamed temporary file (also under kill -9),
// the pending mark, full-id keys and the three-pass merge as one table of cases.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "LogCapture.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/SyncCopies.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestHandler.h"
#include "WaitUntil.h"

namespace
{
// Drives the offline copy through files in a temporary folder and reads the outcome from the file,
// from the copy's entries, and from the log lines and store calls that the recorder catches.
// WriteComponent puts a component into the copy and marks it as waiting for upload, and
// SaveChanges brings a changed copy to disk. MergeCalendars weighs the copy against a map of
// server components and leaves its decisions in the modified and deleted lists. The copy keeps its
// own version of what it is given, so the tests free the components they make.
const char* const c_Pending = "X-TOSKAVELIN-OFFLINE:UPLOAD-PENDING";

// The 0 asks for a time and not an all-day date, and the UTC zone makes the value be written with
// a closing Z.
icaltimetype Utc(time_t seconds)
{
    return icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
}

// A VEVENT; the caller frees it. A negative time leaves the property out.
icalcomponent* Event(const char* uid, const char* summary, time_t lastModified = -1, time_t stamp = -1)
{
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    // A null uid leaves the property out, for the test of components that cannot be given a key.
    if (uid)
        icalcomponent_add_property(event, icalproperty_new_uid(uid));
    icalcomponent_add_property(event, icalproperty_new_summary(summary));
    if (lastModified >= 0)
        icalcomponent_add_property(event, icalproperty_new_lastmodified(Utc(lastModified)));
    if (stamp >= 0)
        icalcomponent_add_property(event, icalproperty_new_dtstamp(Utc(stamp)));
    return event;
}

// A null component reads as "none", so the merge table can name an emptied entry in the same field
// as a summary.
wxString Summary(icalcomponent* component)
{
    return component ? wxString::FromUTF8(icalcomponent_get_summary(component)) : wxString("none");
}

// The VCALENDAR of a saved file (the caller frees it), or null.
icalcomponent* Parse(const wxString& path)
{
    const std::string text = CTempDir::ReadFile(path);
    return text.empty() ? nullptr : icalparser_parse_string(text.c_str());
}

// Members are destroyed in reverse order, so the folder, declared first, goes last. A COffline
// local to a test is gone before any of them and still finds its folder and the recorder.
class OfflineTest : public ::testing::Test
{
protected:
    // The log calls a copy by its file name without the extension. That is why the expected lines
    // start with this name, and with "copy:" in the test that uses copy.ics.
    wxString Path() const { return m_Folder.File("Network Shared Calendar-Cal-Offline.ics"); }
    CTempDir m_Folder;
    CLogCapture m_Capture{0x1F};
    CSourceApiRecorder m_Recorder;
};

// A missing file counts as an empty copy and is told in the log. Loading it must not count as a
// change.
TEST_F(OfflineTest, MissingFileGivesAnEmptyCopy)
{
    COffline offline{wxFileName(Path())};
    EXPECT_EQ(offline.GetComponentCount(), 0u);
    EXPECT_TRUE(m_Recorder.Logged("Network Shared Calendar-Cal-Offline: Reading offline file \"" + Path() + "\""));
    EXPECT_TRUE(m_Recorder.Logged("Network Shared Calendar-Cal-Offline: The offline file doesn't exist."));
    EXPECT_FALSE(offline.IsChanged());
}

TEST_F(OfflineTest, SaveWritesTheCalendarWithThePendingMark)
{
    {
        COffline offline{wxFileName(Path())};
        icalcomponent* event = Event("a", "first");
        // The event comes without a mark; it is WriteComponent that adds the one found in the file
        // below.
        offline.WriteComponent(event);
        icalcomponent_free(event);
        EXPECT_TRUE(offline.IsChanged());
        EXPECT_TRUE(offline.SaveChanges(false));
        EXPECT_FALSE(offline.IsChanged());
    }
    const std::string text = CTempDir::ReadFile(Path());
    const size_t prodid = text.find("PRODID:-//Toskavelin/OfflineFile//EN\r\n");
    const size_t version = text.find("VERSION:2.0\r\n");
    const size_t method = text.find("METHOD:PUBLISH\r\n");
    // These are asserted before the order is compared because npos is the largest size_t: a
    // missing VERSION would otherwise count as standing after PRODID.
    ASSERT_NE(prodid, std::string::npos) << text;
    ASSERT_NE(version, std::string::npos);
    ASSERT_NE(method, std::string::npos);
    EXPECT_LT(prodid, version);
    EXPECT_LT(version, method);
    EXPECT_LT(method, text.find("BEGIN:VEVENT"));
    EXPECT_NE(text.find(c_Pending), std::string::npos);
    // The rename uses up the temporary file, so a finished save leaves none behind.
    EXPECT_FALSE(wxFileName::FileExists(Path() + ".tmp"));

    // Loading again and un-marking removes the property from the next file.
    COffline again{wxFileName(Path())};
    EXPECT_TRUE(m_Recorder.Logged("Offline component: a"));
    // This component serves as a key: RemovePendingStatus finds the entry by its UID and takes the
    // mark off the copy's own version.
    icalcomponent* event = Event("a", "first");
    again.RemovePendingStatus(event);
    icalcomponent_free(event);
    EXPECT_TRUE(again.SaveChanges(false));
    EXPECT_EQ(CTempDir::ReadFile(Path()).find("X-TOSKAVELIN-OFFLINE"), std::string::npos);
}

TEST_F(OfflineTest, UnchangedCopyIsNotRewritten)
{
    COffline offline{wxFileName(Path())};
    icalcomponent* event = Event("a", "first");
    offline.WriteComponent(event);
    icalcomponent_free(event);
    ASSERT_TRUE(offline.SaveChanges(false));
    // Mark the file so any rewrite shows.
    ASSERT_TRUE(CTempDir::WriteFile(Path(), "untouched"));
    // Without this, the "Writing offline file" line of the first save would still be found by the
    // last check.
    m_Recorder.Clear();
    // Having nothing to write counts as success, whichever argument is passed.
    EXPECT_TRUE(offline.SaveChanges(false));
    EXPECT_TRUE(offline.SaveChanges(true));
    EXPECT_EQ(CTempDir::ReadFile(Path()), "untouched");
    EXPECT_FALSE(m_Recorder.Logged("Writing offline file"));
}

TEST_F(OfflineTest, RemovingAMissingKeyWarnsAndStillRewrites)
{
    COffline offline{wxFileName(Path())};
    // An unknown key is logged, yet the copy counts as changed afterwards. The save then writes a
    // calendar without any components instead of skipping the file.
    offline.RemoveComponent(wxString("nothing"));
    EXPECT_TRUE(m_Recorder.Logged("Unable to find component: nothing"));
    EXPECT_TRUE(offline.IsChanged());
    EXPECT_TRUE(offline.SaveChanges(false));
    EXPECT_NE(CTempDir::ReadFile(Path()).find("BEGIN:VCALENDAR"), std::string::npos);

    // Without a UID there is no key to work with, so each of the three calls logs the error and
    // changes nothing. The save above had reset IsChanged, and it must still be false at the end.
    icalcomponent* noUid = Event(nullptr, "x");
    offline.WriteComponent(noUid);
    offline.RemovePendingStatus(noUid);
    offline.RemoveComponent(noUid);
    icalcomponent_free(noUid);
    m_Capture.Flush();
    EXPECT_EQ(m_Capture.Count("ERROR: Network Shared Calendar-Cal-Offline: The UID is missing from the component."), 3);
    EXPECT_FALSE(offline.IsChanged());
}

// A completed task leaves the file but not the copy; one still waiting to be sent stays in the
// file too, until it went.
TEST_F(OfflineTest, CompletedTasksLeaveTheFileButNotTheCopy)
{
    COffline offline{wxFileName(Path())};
    for (const char* uid : {"done", "done-waiting"})
    {
        icalcomponent* task = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_add_property(task, icalproperty_new_uid(uid));
        icalcomponent_add_property(task, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        offline.WriteComponent(task);
        // Both tasks are marked by WriteComponent. Taking the mark off "done" makes it the one
        // that the save may leave out.
        if (std::string(uid) == "done")
            offline.RemovePendingStatus(task);
        icalcomponent_free(task);
    }
    // With true, the save leaves out completed tasks that no longer wait for upload. The save with
    // false further down writes "done" again, which it can do because the entry never left the
    // copy.
    ASSERT_TRUE(offline.SaveChanges(true));
    // The line end belongs to the search: "UID:done" alone would also be found in
    // "UID:done-waiting".
    EXPECT_EQ(CTempDir::ReadFile(Path()).find("UID:done\r\n"), std::string::npos);
    EXPECT_TRUE(m_Recorder.Logged("The task \"done\" is completed -> ignored"));
    EXPECT_NE(offline.GetComponent("done"), nullptr);
    EXPECT_NE(CTempDir::ReadFile(Path()).find("UID:done-waiting\r\n"), std::string::npos);
    EXPECT_FALSE(m_Recorder.Logged("The task \"done-waiting\" is completed -> ignored"));
    // Used for its side effect: removing an unknown key marks the copy as changed. Otherwise the
    // next save would find nothing to do and leave the file as it is.
    offline.RemoveComponent(wxString("other"));
    ASSERT_TRUE(offline.SaveChanges(false));
    EXPECT_NE(CTempDir::ReadFile(Path()).find("UID:done\r\n"), std::string::npos);
}

TEST_F(OfflineTest, OverrideHasItsOwnKeyAndLaterDuplicatesWin)
{
    ASSERT_TRUE(CTempDir::WriteFile(Path(),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Helsinki\r\nBEGIN:STANDARD\r\nDTSTART:19701025T040000\r\n"
        "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:m\r\nSUMMARY:old master\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:m\r\nSUMMARY:master\r\nDTSTART;TZID=Europe/Helsinki:20261224T090000\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID:20261225T070000Z\r\nSUMMARY:override\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID;VALUE=DATE:20261226\r\nSUMMARY:day override\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nSUMMARY:no uid\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n"));
    COffline offline{wxFileName(Path())};
    // Five events give three entries: the second plain "m" replaces the first, the event without a
    // UID is left out, and the two overrides get keys of their own.
    EXPECT_EQ(offline.GetComponentCount(), 3u);
    EXPECT_EQ(Summary(offline.GetComponent("m")), "master");
    // The key of an override is the UID, a hyphen and the recurrence id as iCalendar writes it. A
    // date without a time gives the shorter form in the next check, "m-20261226".
    EXPECT_EQ(Summary(offline.GetComponent("m-20261225T070000Z")), "override");
    EXPECT_EQ(Summary(offline.GetComponent("m-20261226")), "day override");
    EXPECT_EQ(m_Recorder.TimeZones(), (std::vector<wxString>{"Europe/Helsinki"}));

    // Writing the override replaces the override only.
    icalcomponent* changed = Event("m", "override 2");
    // The recurrence id leads this write to the override. Without it the key would be plain "m"
    // and the master would be replaced.
    icalcomponent_add_property(changed, icalproperty_new_recurrenceid(Utc(1798182000)));   // 2026-12-25 07:00Z
    offline.WriteComponent(changed);
    icalcomponent_free(changed);
    EXPECT_EQ(Summary(offline.GetComponent("m")), "master");
    EXPECT_EQ(Summary(offline.GetComponent("m-20261225T070000Z")), "override 2");

    // The store gets every component, flags 0; the file gets the zone the master needs.
    offline.AddComponents(nullptr);
    // A null handler is accepted, and nothing reaches the store.
    EXPECT_TRUE(m_Recorder.AddedComponents().empty());
    CTestHandler handler("Cal", "Network Shared Calendar");
    offline.AddComponents(&handler);
    const auto added = m_Recorder.AddedComponents();
    ASSERT_EQ(added.size(), 3u);
    for (const auto& component : added)
        EXPECT_EQ(component.flags, 0);
    ASSERT_TRUE(offline.SaveChanges(false));
    const std::string text = CTempDir::ReadFile(Path());
    EXPECT_NE(text.find("BEGIN:VTIMEZONE"), std::string::npos);
    EXPECT_NE(text.find("RECURRENCE-ID:20261225T070000Z"), std::string::npos);
}

TEST_F(OfflineTest, FailedSaveIsLoggedAndTriedAgain)
{
    // A file where the folder should be: neither the folder nor the file can be made.
    const wxString folder = m_Folder.File("blocked");
    ASSERT_TRUE(CTempDir::WriteFile(folder, "x"));
    const wxString path = folder + "/copy.ics";
    COffline offline{wxFileName(path)};
    icalcomponent* event = Event("a", "kept");
    offline.WriteComponent(event);
    icalcomponent_free(event);
    EXPECT_FALSE(offline.SaveChanges(false));
    // A failed save must leave the copy marked as changed. If the mark were dropped, the next
    // SaveChanges would take the copy as saved and the event would never reach the disk.
    EXPECT_TRUE(offline.IsChanged());
    m_Capture.Flush();
    EXPECT_TRUE(m_Capture.Contains("ERROR: copy: Unable to write offline file \"" + path + "\""));

    // With the obstacle gone, the same object saves without a new edit, so the retry rests on the
    // mark that the failure left in place.
    ASSERT_TRUE(wxRemoveFile(folder));
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    EXPECT_TRUE(offline.SaveChanges(false));
    EXPECT_FALSE(offline.IsChanged());
    EXPECT_NE(CTempDir::ReadFile(path).find("SUMMARY:kept"), std::string::npos);
}

TEST_F(OfflineTest, DamagedFileIsKeptAside)
{
    ASSERT_TRUE(CTempDir::WriteFile(Path(), "this is not a calendar"));
    COffline offline{wxFileName(Path())};
    EXPECT_EQ(offline.GetComponentCount(), 0u);
    m_Capture.Flush();
    EXPECT_TRUE(m_Capture.Contains("ERROR: "));
    // Loading leaves the unreadable file where it is. The first save moves it to the ".damaged"
    // name before the new calendar takes its place, so the old text is not overwritten.
    EXPECT_EQ(CTempDir::ReadFile(Path()), "this is not a calendar");
    icalcomponent* event = Event("a", "new");
    offline.WriteComponent(event);
    icalcomponent_free(event);
    ASSERT_TRUE(offline.SaveChanges(false));
    EXPECT_EQ(CTempDir::ReadFile(Path() + ".damaged"), "this is not a calendar");
    EXPECT_NE(CTempDir::ReadFile(Path()).find("SUMMARY:new"), std::string::npos);
}

// A child process saves the copy again and again; kill -9 at any moment leaves a whole file.
TEST_F(OfflineTest, KillDuringSaveLeavesAWholeFile)
{
    // With 400 characters of padding in each summary the file has more than 120000 bytes. A longer
    // write leaves more time for the kill to land inside a save.
    const int components = 300;
    for (int round = 0; round < 6; ++round)
    {
        // The file of the round before has to go, or the wait below would be satisfied by it
        // before the new child has saved anything.
        wxRemoveFile(Path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            COffline offline{wxFileName(Path())};
            const std::string padding(400, 'p');
            // This loop has no exit, so the child does not run on into the checks meant for the
            // parent. It works until the signal ends it.
            for (int version = 0;; ++version)
            {
                for (int i = 0; i < components; ++i)
                {
                    const std::string uid = "uid-" + std::to_string(i);
                    // The summary starts with the number of the pass, as in "v3 ppp", so a file
                    // mixed from two saves gives itself away.
                    const std::string summary = "v" + std::to_string(version) + " " + padding;
                    icalcomponent* event = Event(uid.c_str(), summary.c_str());
                    offline.WriteComponent(event);
                    icalcomponent_free(event);
                }
                (void)offline.SaveChanges(false);
            }
        }
        // Wait for the first whole file, then kill somewhere in a later save.
        (void)WaitUntil([&] { return wxFileName::FileExists(Path()); });
        // The pause grows by 37 milliseconds a round, from 20 to 205, so that the kills fall at
        // different points of the child's work.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
        ::kill(child, SIGKILL);
        // Waiting for the child to end also means that nothing writes to the file any more when it
        // is read below.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));

        icalcomponent* calendar = Parse(Path());
        ASSERT_NE(calendar, nullptr) << "round " << round;
        EXPECT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
        EXPECT_EQ(icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT), components);
        // Every component of one file comes from the same save.
        std::string version;
        bool same = true;
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        {
            const std::string summary = icalcomponent_get_summary(event);
            // The part before the space is the pass: "v3 ppp" gives "v3". The first event sets the
            // value that the others must match.
            const std::string v = summary.substr(0, summary.find(' '));
            if (version.empty())
                version = v;
            same = same && v == version;
        }
        EXPECT_TRUE(same);
        icalcomponent_free(calendar);
    }
}

// ---- The merge --------------------------------------------------------------------------------

const time_t c_LastSync = 1766300000;

// One row of the merge table: the item "k" in the copy, the same item on the server, the kind of
// read, and the outcome. The last two fields have defaults, so a row that needs neither an ETag
// nor a queue can end after its log lines.
struct MergeCase
{
    const char* name;
    // The copy's component "k" (absent when copySummary is null).
    const char* copySummary;
    // WriteComponent sets the upload mark on what it stores, so false here means that the test
    // takes the mark off again.
    bool pending;
    // An ETag shows that the item once came from the server. If the server no longer has it, the
    // item is dropped, unless a change of it waits for upload.
    bool etag;
    time_t copyModified;   // -1: no LAST-MODIFIED
    // A read-only item that only the copy has is not sent even with the upload mark. With the mark
    // it stays in the copy, without it it is dropped.
    bool readOnly;
    // The server's component "k" (absent when serverSummary is null); "other" is on the server
    // too unless serverEmpty.
    const char* serverSummary;
    time_t serverModified;
    // A whole read that finds no components at all is judged differently. An unmarked item without
    // a time is dropped then (OnlyCopyServerEmpty), but sent when the server holds anything else
    // (OnlyCopyNoTime).
    bool serverEmpty;
    // True for a read of changes. An item missing from such a read may simply be unchanged, so its
    // absence is no reason to drop it from the copy.
    bool dontRemoveMissing;
    // Outcome.
    bool uploaded;          // in the modified list
    bool dropped;           // in the deleted list
    const char* copyAfter;  // summary of the copy's "k" after the merge, "none" for an empty entry
    // Lines that must be in the log, without the name of the copy in front. Other lines may be
    // there too, so an empty list asks for none.
    std::vector<std::string> lines;
    // The server's ETag of "k" (the copy's, with etag, is "e1"); none when null.
    const char* serverEtag = nullptr;
    // The write of the copy's change of "k" is still queued.
    bool queued = false;
};

// An unmarked item that only the copy has is judged by its time: 10 seconds before the last sync
// (1766299990 < 1766300000) it is dropped as deleted on the server, and with no time it is sent.
// When both sides have the item, the newer LAST-MODIFIED wins in the plain case. A copy that is
// newer but lacks the upload mark still loses to the server. At equal times the copy stays, and is
// sent if it is marked and differs from the server's.
const MergeCase c_MergeCases[] = {
    {"OnlyCopyServerEmpty", "local", false, false, -1, false, nullptr, -1, true, false, false, true, "none",
     {"1 items in the offline calendar", "0 items in the online calendar", "New component in offline file: \"k\"",
      "The component was removed from the offline calendar"}},
    {"OnlyCopyServerEmptyPending", "local", true, false, -1, false, nullptr, -1, true, false, true, false, "local",
     {"The component is waiting for upload --> add it to the online.", "The component was added to the online calendar"}},
    {"OnlyCopyWithEtag", "local", false, true, -1, false, nullptr, -1, false, false, false, true, "none",
     {"The component has etag so it originates from online --> remove from offline.",
      "The component was removed from the offline calendar"}},
    {"OnlyCopyWithEtagPending", "local", true, true, -1, false, nullptr, -1, false, false, true, false, "local",
     {"The component is waiting for upload --> add it to the online."}},
    {"OnlyCopyModifiedBeforeSync", "local", false, false, c_LastSync - 10, false, nullptr, -1, false, false, false, true, "none",
     {"The component was created before the last sync (1766299990 < 1766300000) --> remove from offline."}},
    {"OnlyCopyModifiedBeforeSyncPending", "local", true, false, c_LastSync - 10, false, nullptr, -1, false, false, true, false, "local",
     {"The component is waiting for upload --> add it to the online."}},
    {"OnlyCopyReadOnly", "local", false, false, c_LastSync + 10, true, nullptr, -1, false, false, false, true, "none",
     {"The component is marked as read only so it won't be added to online."}},
    {"OnlyCopyReadOnlyPending", "local", true, false, c_LastSync + 10, true, nullptr, -1, false, false, false, false, "local",
     {"The component is marked as read only so it won't be added to online."}},
    {"OnlyCopyNotPending", "local", false, false, c_LastSync + 10, false, nullptr, -1, false, false, false, true, "none",
     {"The component doesn't have X-TOSKAVELIN-OFFLINE property so it won't be added to online"}},
    {"OnlyCopyPendingAfterSync", "local", true, false, c_LastSync + 10, false, nullptr, -1, false, false, true, false, "local",
     {"The component was created after the last sync (1766300010 > 1766300000) --> add it to the online.",
      "The component was added to the online calendar"}},
    {"OnlyCopyNoTime", "local", false, false, -1, false, nullptr, -1, false, false, true, false, "local",
     {"The component was added to the online calendar"}},
    {"OnlyCopyDontRemoveMissing", "local", false, false, c_LastSync - 10, false, nullptr, -1, false, true, false, false, "local",
     {}},
    {"BothEqual", "local", false, false, c_LastSync, false, "server", c_LastSync, false, false, false, false, "local", {}},
    {"CopyNewerPending", "local", true, true, c_LastSync + 10, false, "server", c_LastSync, false, false, true, false, "local",
     {"Updated component from offline to online \"k\""}},
    {"CopyNewerNotPending", "local", false, false, c_LastSync + 10, false, "server", c_LastSync, false, false, false, false, "server",
     {"Offline component \"k\" is newer but doesn't have the X-TOSKAVELIN-OFFLINE property",
      "Updated component from online to offline: \"k\""}},
    {"ServerNewer", "local", false, false, c_LastSync, false, "server", c_LastSync + 10, false, false, false, false, "server",
     {"Updated component from online to offline: \"k\""}},
    // A change still to be sent that is as new as the server's copy is sent; a newer server
    // version replaces it.
    {"BothEqualPending", "local", true, true, c_LastSync, false, "server", c_LastSync, false, false, true, false, "local",
     {"Offline change \"k\" is as new as the server's copy and waits to be sent --> add it to the online."}},
    {"PendingAsTheServerHasIt", "same", true, false, c_LastSync, false, "same", c_LastSync, false, false, false, false, "same",
     {"Offline change \"k\" is on the server already."}},
    {"ServerNewerPending", "local", true, false, c_LastSync, false, "server", c_LastSync + 10, false, false, false, false,
     "server", {"Updated component from online to offline: \"k\""}},
    {"ServerNewerReadOnlyPending", "local", true, false, c_LastSync, true, "server", c_LastSync + 10, false, false, false, false,
     "server", {"Updated component from online to offline: \"k\""}},
    {"ServerNewerDontRemoveMissing", "local", false, false, c_LastSync, false, "server", c_LastSync + 10, false, true, false, false, "server",
     {"Updated component from online to offline: \"k\""}},
    // A read of changes leaves a change still queued to be sent alone: it goes after the read.
    // One that is no longer queued (refused) or read-only meets the newer-wins rule.
    {"ServerNewerQueuedDontRemoveMissing", "local", true, false, c_LastSync, false, "server", c_LastSync + 10, false, true,
     false, false, "local",
     {"Offline change \"k\" waits to be sent; the server's newer version is not taken in a read of changes."}, nullptr,
     true},
    {"ServerNewerNotQueuedDontRemoveMissing", "local", true, false, c_LastSync, false, "server", c_LastSync + 10, false,
     true, false, false, "server", {"Updated component from online to offline: \"k\""}},
    {"ServerNewerReadOnlyQueuedDontRemoveMissing", "local", true, false, c_LastSync, true, "server", c_LastSync + 10, false,
     true, false, false, "server", {"Updated component from online to offline: \"k\""}, nullptr, true},
    // A change made from the version the server still holds (its ETag) is sent whatever the
    // clocks stamped; one whose server version changed meets the rule above.
    {"ServerNewerMadeFromItsVersion", "local", true, true, c_LastSync, false, "server", c_LastSync + 10, false, false, true,
     false, "local", {"Offline change \"k\" was made from the version the server holds --> add it to the online."}, "\"e1\""},
    {"ServerNewerChangedThere", "local", true, true, c_LastSync, false, "server", c_LastSync + 10, false, false, false, false,
     "server", {"Updated component from online to offline: \"k\""}, "\"e2\""},
    {"ServerNewerMadeFromItsVersionDontRemoveMissing", "local", true, true, c_LastSync, false, "server", c_LastSync + 10,
     false, true, false, false, "local", {}, "\"e1\""},
    {"OnlyServer", nullptr, false, false, -1, false, "server", c_LastSync, false, false, false, false, "server",
     {"New component in online file: \"k\""}},
};

// The fixture already derives from testing::Test. WithParamInterface adds GetParam without
// bringing in a second Test base, which TestWithParam would do.
class MergeTest : public OfflineTest, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(MergeTest, Decides)
{
    const MergeCase& c = GetParam();
    COffline offline{wxFileName(Path())};
    if (c.copySummary)
    {
        icalcomponent* local = Event("k", c.copySummary, c.copyModified);
        if (c.etag)
            CPluginHandler::CreateXProperty(local, "X-TOSKAVELIN-CALDAV-ETAG", "\"e1\"");
        if (c.readOnly)
            CPluginHandler::SetComponentAsReadOnly(local);
        // The ETag and the read-only mark have to be on the component before this call, because
        // the copy stores it as it is now and the local one is freed right after.
        offline.WriteComponent(local);
        icalcomponent_free(local);
        if (!c.pending)
        {
            // The empty summary does no harm, since the UID alone finds the entry. The stored
            // summary stays as the row gave it.
            icalcomponent* key = Event("k", "");
            offline.RemovePendingStatus(key);
            icalcomponent_free(key);
        }
        ASSERT_TRUE(offline.SaveChanges(false));
    }
    // The server's components stay with the test, which frees them in the last loop. The merge has
    // to store versions of its own, or the copy would point to freed memory.
    CIcalComponentMap online;
    if (c.serverSummary)
        online["k"] = Event("k", c.serverSummary, c.serverModified);
    if (c.serverSummary && c.serverEtag)
        CPluginHandler::CreateXProperty(online["k"], "X-TOSKAVELIN-CALDAV-ETAG", c.serverEtag);
    if (!c.serverEmpty)
        online["other"] = Event("other", "elsewhere", c_LastSync);
    // The lines of the setup must not count, neither for the lines that the row expects nor for
    // the check of the levels.
    m_Recorder.Clear();

    offline.MergeCalendars(online, CIcalComponentArray(), c.dontRemoveMissing, c_LastSync,
                           [&](icalcomponent* change) { return c.queued && CPluginHandler::GetGuid(change) == "k"; });

    // The lists and their components belong to the copy, so they are read under its lock and not
    // freed here.
    wxCriticalSectionLocker lock(offline.GetCriticalSection());
    bool uploaded = false, dropped = false;
    for (icalcomponent* component : offline.GetModifiedComponents())
        if (CPluginHandler::GetGuid(component) == "k")
        {
            uploaded = true;
            // It goes over the version it was made from, else over the one the server has.
            const bool madeFromIt = c.etag && c.serverEtag && wxString(c.serverEtag) == "\"e1\"";
            // The ETag "e1" goes along only when the server still holds that same version.
            // Otherwise it must be taken off, also from a copy that had one: CopyNewerPending
            // starts with "e1", the server's item has no ETag, and the uploaded component must
            // show an empty one.
            EXPECT_EQ(CPluginHandler::GetXProperty(component, "X-TOSKAVELIN-CALDAV-ETAG"), madeFromIt ? "\"e1\"" : "");
        }
    for (icalcomponent* component : offline.GetDeletedComponents())
        dropped = dropped || CPluginHandler::GetGuid(component) == "k";
    EXPECT_EQ(uploaded, c.uploaded);
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(Summary(offline.GetComponent("k")), c.copyAfter);
    if (c.serverSummary && wxString(c.copyAfter) == "server")
    {
        // A version taken from the server has nothing left to send. If the mark stayed, a later
        // merge would treat the server's own data as a local change.
        EXPECT_TRUE(CPluginHandler::GetXProperty(offline.GetComponent("k"), "X-TOSKAVELIN-OFFLINE").empty());
    }
    if (!c.serverEmpty)
    {
        // The copy has never seen "other", so each row with a server that is not empty also checks
        // that a new component is taken in, whatever happens to "k".
        EXPECT_EQ(Summary(offline.GetComponent("other")), "elsewhere");
    }
    for (const std::string& line : c.lines)
        EXPECT_TRUE(m_Recorder.Logged("Network Shared Calendar-Cal-Offline: " + wxString::FromUTF8(line))) << line;
    // This covers lines that the table does not name as well: a single message at another level
    // fails the row.
    for (const auto& line : m_Recorder.LogLines())
        EXPECT_EQ(line.level, 16) << line.text;
    for (auto& entry : online)
        icalcomponent_free(entry.second);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Cases, MergeTest, ::testing::ValuesIn(c_MergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineTest, EmptyServerCalendarEmptiesTheFileButKeepsPendingItems)
{
    COffline offline{wxFileName(Path())};
    icalcomponent* a = Event("a", "synced");
    icalcomponent* b = Event("b", "edited");
    offline.WriteComponent(a);
    offline.WriteComponent(b);
    // Both events were marked when they were written. Now "a" counts as synced and "b" as edited,
    // the one difference that decides which of them outlives the empty read.
    offline.RemovePendingStatus(a);
    icalcomponent_free(a);
    icalcomponent_free(b);
    // The empty map stands for a whole read, since the third argument is false: the server holds
    // nothing, and what does not wait for upload goes.
    offline.MergeCalendars(CIcalComponentMap(), CIcalComponentArray(), false, c_LastSync);
    ASSERT_TRUE(offline.SaveChanges(false));
    const std::string text = CTempDir::ReadFile(Path());
    EXPECT_EQ(text.find("UID:a"), std::string::npos);
    EXPECT_NE(text.find("UID:b"), std::string::npos);
    EXPECT_NE(text.find(c_Pending), std::string::npos);
}

TEST_F(OfflineTest, DroppedComponentComesBackAndDeletedReportsUseTheUid)
{
    COffline offline{wxFileName(Path())};
    // Both times lie 100 seconds before the last sync. When a later read no longer has the
    // override, it therefore counts as deleted on the server and not as new in the copy.
    icalcomponent* master = Event("m", "master", c_LastSync - 100);
    icalcomponent* override = Event("m", "override", c_LastSync - 100);
    icalcomponent_add_property(override, icalproperty_new_recurrenceid(Utc(1798182000)));
    CIcalComponentMap first;
    first["m"] = master;
    // The map has to use the same keys as the copy. Under the bare UID the override would take the
    // place of the master.
    first[COffline::GetFullID(override)] = override;
    EXPECT_EQ(COffline::GetFullID(override), "m-20261225T070000Z");
    offline.MergeCalendars(first, CIcalComponentArray(), false, c_LastSync);
    EXPECT_EQ(offline.GetComponentCount(), 2u);
    EXPECT_TRUE(m_Recorder.Logged("New component in online file: \"m-20261225T070000Z\""));

    // The server lost the override: it is dropped (entry emptied), then comes back.
    CIcalComponentMap second;
    second["m"] = master;
    offline.MergeCalendars(second, CIcalComponentArray(), false, c_LastSync);
    EXPECT_EQ(offline.GetComponent("m-20261225T070000Z"), nullptr);
    EXPECT_EQ(offline.GetDeletedComponents().size(), 1u);
    offline.MergeCalendars(first, CIcalComponentArray(), false, c_LastSync);
    EXPECT_EQ(Summary(offline.GetComponent("m-20261225T070000Z")), "override");
    // The log says "Updated" and not "New" because the drop emptied the entry but left its key in
    // the copy.
    EXPECT_TRUE(m_Recorder.Logged("Updated component from online to offline: \"m-20261225T070000Z\""));
    // Each merge starts its list of deleted components afresh, so the drop made by the merge
    // before is no longer reported.
    EXPECT_TRUE(offline.GetDeletedComponents().empty());

    // A deleted report for the override removes the entry under the bare UID.
    m_Recorder.Clear();
    // The map still offers "m", yet the deletion report has the last word: the entry is gone after
    // the merge. The override's own entry is not touched, although it was the override that was
    // reported.
    offline.MergeCalendars(first, CIcalComponentArray{override}, true, c_LastSync);
    EXPECT_EQ(offline.GetComponent("m"), nullptr);
    EXPECT_EQ(Summary(offline.GetComponent("m-20261225T070000Z")), "override");
    EXPECT_TRUE(m_Recorder.Logged("Removed component from offline file: \"m\""));
    icalcomponent* gone = Event("gone", "x");
    // A report for an item that the copy does not have is logged and otherwise passed over.
    offline.MergeCalendars(CIcalComponentMap(), CIcalComponentArray{gone}, true, c_LastSync);
    EXPECT_TRUE(m_Recorder.Logged("Removed component was not found from offline file: \"gone\""));
    icalcomponent_free(gone);
    // Both maps held these same pointers without owning them, so each component is freed once,
    // after the last merge that reads it.
    icalcomponent_free(master);
    icalcomponent_free(override);
}

// A removal the server has not had yet outlives a save and a reload, is never shown, and keeps
// the server's copy of the item out of the copy at every read, until it is over: a whole read
// no longer finds the item, the server reports it deleted, the source sent it, or the user
// wrote the item again.
TEST_F(OfflineTest, ARemovalWaitsAcrossARestartUntilItIsOver)
{
    icalcomponent* a = Event("a", "A", c_LastSync - 100);
    icalcomponent* b = Event("b", "B", c_LastSync - 100);
    struct Case
    {
        const char* name;
        // The event that ends the wait, run on a copy that has been loaded again and has already
        // refused the server's "b" twice.
        std::function<void(COffline&)> end;
        bool shown;   // the copy holds b afterwards
    };
    const Case cases[] = {
        {"a whole read without it",
         [&](COffline& offline) { offline.MergeCalendars({{"a", a}}, CIcalComponentArray(), false, c_LastSync); }, false},
        {"reported deleted",
         [&](COffline& offline) { offline.MergeCalendars({{"a", a}}, CIcalComponentArray{b}, true, c_LastSync); }, false},
        {"sent", [&](COffline& offline) { offline.ForgetRemoval("b"); }, false},
        {"written again", [&](COffline& offline) { offline.WriteComponent(b); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxRemoveFile(Path());
        {
            COffline offline{wxFileName(Path())};
            offline.WriteComponent(a);
            offline.WriteComponent(b);
            // There is no SaveChanges in this block. The removal must have reached the file by the
            // time this copy is destroyed, or the one opened below would know nothing of it.
            // Within the copy the item is hidden at once.
            offline.KeepRemoval(b);
            EXPECT_EQ(offline.GetComponent("b"), nullptr);
        }
        CTestHandler handler("Cal", "Network Shared Calendar");
        COffline offline{wxFileName(Path())};
        // The waiting removal is loaded with the file but not counted as a component, and
        // AddComponents does not hand it to the calendar either.
        EXPECT_EQ(offline.GetComponentCount(), 1u);
        m_Recorder.Clear();
        offline.AddComponents(&handler);
        ASSERT_EQ(m_Recorder.AddedComponents().size(), 1u);
        EXPECT_EQ(m_Recorder.AddedComponents()[0].uid, "a");
        CIcalComponentArray waiting = offline.PendingRemovals();
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_EQ(CPluginHandler::GetGuid(waiting[0]), "b");
        // WriteComponent had put the upload mark on "b". The removal is handed out without it, so
        // it cannot be mistaken for a change to upload.
        EXPECT_TRUE(CPluginHandler::GetXProperty(waiting[0], "X-TOSKAVELIN-OFFLINE").empty());
        icalcomponent_free(waiting[0]);
        // The server still has it: a read of the changes and a whole one leave it out.
        for (const bool changesOnly : {true, false})
        {
            // The server offers "b" in both kinds of read. Without the waiting removal it would be
            // new to the copy and taken in, as in the OnlyServer row of the merge table.
            offline.MergeCalendars({{"a", a}, {"b", b}}, CIcalComponentArray(), changesOnly, c_LastSync);
            EXPECT_EQ(offline.GetComponent("b"), nullptr);
            EXPECT_TRUE(offline.GetModifiedComponents().empty());
            EXPECT_EQ(offline.PendingRemovals().size(), 1u);
            for (icalcomponent* removal : offline.PendingRemovals())
                icalcomponent_free(removal);
        }
        c.end(offline);
        EXPECT_TRUE(offline.PendingRemovals().empty());
        EXPECT_EQ(offline.GetComponent("b") != nullptr, c.shown);
        ASSERT_TRUE(offline.SaveChanges(false));
        // The record has to leave the file as well. Otherwise the next load would bring the
        // removal back, and it would hide "b" even after the user had written it again.
        EXPECT_EQ(CTempDir::ReadFile(Path()).find("REMOVE-PENDING"), std::string::npos);
    }
    icalcomponent_free(a);
    icalcomponent_free(b);
}

// What a source writes into the copy from its server (a read of the changes, the reply to an
// upload, the copies of a conflict) is stored as the server's, but never over a removal the user
// made that has not gone yet: the item stays removed in the copy and in the calendar. A read of
// changes leaves a change still to be sent alone too, in the copy and in the calendar.
TEST_F(OfflineTest, TheServersCopyLeavesAWaitingRemovalAlone)
{
    CTestHandler handler("Cal", "Network Shared Calendar");
    struct Case
    {
        const char* name;
        std::function<void(COffline&, icalcomponent*)> take;   // the server's copy, kept by the caller
        bool changeStays = false;   // the waiting change of "kept" stays, and the calendar shows it
    };
    const Case cases[] = {
        {"written as the server's", [](COffline& offline, icalcomponent* server) { (void)offline.WriteServerCopy(server); }},
        {"reply to an upload",
         [&](COffline& offline, icalcomponent* server) {
             // The second component is a clone because the loop that calls this frees "server"
             // itself.
             CSyncCopies::ReplaceLocal(&handler, server, icalcomponent_new_clone(server), &offline, 2);
         }},
        {"copies of a conflict",
         [&](COffline& offline, icalcomponent* server) {
             CSyncCopies::TakeServerCopies(&handler, {icalcomponent_new_clone(server)}, &offline);
         }},
        {"a read of changes handed to the calendar",
         [&](COffline& offline, icalcomponent* server) {
             CIcalComponentMap online{{CPluginHandler::GetGuid(server), icalcomponent_new_clone(server)}};
             CIcalComponentArray none;
             // The write of the change waits in the queue.
             offline.MergeCalendars(online, none, true, c_LastSync, [](icalcomponent*) { return true; });
             // HandOver follows the merge and gets the same copy, so that it can hold back items
             // whose local state stands. In this row neither "kept" nor "removed" may reach the
             // calendar.
             CSyncCopies::HandOver(&handler, online, none, [] { return false; }, &offline);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxRemoveFile(Path());
        COffline offline{wxFileName(Path())};
        for (const char* uid : {"kept", "removed"})
        {
            icalcomponent* local = Event(uid, "local", c_LastSync);
            offline.WriteComponent(local);
            icalcomponent_free(local);
        }
        icalcomponent* removed = Event("removed", "local", c_LastSync);
        // Both items were written alike. From here on "kept" waits as a change and "removed" as a
        // removal, and the same server data is offered for each.
        offline.KeepRemoval(removed);
        icalcomponent_free(removed);
        m_Recorder.Clear();
        for (const char* uid : {"kept", "removed"})
        {
            // The server's version is 10 seconds newer, so the newer-wins rule alone would take it
            // for both items. What holds it off is the waiting removal or, in the last row, the
            // queued change.
            icalcomponent* server = Event(uid, "server", c_LastSync + 10);
            c.take(offline, server);
            icalcomponent_free(server);
        }
        EXPECT_EQ(Summary(offline.GetComponent("kept")), c.changeStays ? "local" : "server");
        // What is stored as the server's must not carry the upload mark, or it would be sent back.
        // A local change that stays keeps its mark, since it still has to go.
        EXPECT_EQ(CPluginHandler::GetXProperty(offline.GetComponent("kept"), "X-TOSKAVELIN-OFFLINE").empty(),
                  !c.changeStays);
        EXPECT_EQ(offline.GetComponent("removed"), nullptr);
        EXPECT_TRUE(offline.RemovalWaits("removed"));
        // The copy alone does not prove enough: an item could be kept out of it and still be
        // shown, so the calls that add to the calendar are checked too.
        for (const auto& added : m_Recorder.AddedComponents())
        {
            EXPECT_NE(added.uid, "removed");
            if (c.changeStays)
            {
                EXPECT_NE(added.uid, "kept");
            }
        }
    }
}

// The sign of the result reads like that of strcmp: negative when the first component is the older
// one. One without any time is older than one with a stamp, and equal to another without a time.
TEST(CompareComponents, LastModifiedThenStamp)
{
    icalcomponent* none = Event("a", "x");
    // The -1 leaves out LAST-MODIFIED, so DTSTAMP 2000 is the only time this component can be
    // compared by.
    icalcomponent* stamp = Event("a", "x", -1, 2000);
    icalcomponent* modified = Event("a", "x", 1000, 5000);
    EXPECT_EQ(COffline::CompareComponents(none, none), 0);
    EXPECT_LT(COffline::CompareComponents(none, stamp), 0);
    EXPECT_GT(COffline::CompareComponents(stamp, none), 0);
    // LAST-MODIFIED 1000 is chosen over its own DTSTAMP 5000.
    EXPECT_GT(COffline::CompareComponents(stamp, modified), 0);
    EXPECT_EQ(COffline::CompareComponents(modified, modified), 0);
    icalcomponent_free(none);
    icalcomponent_free(stamp);
    icalcomponent_free(modified);
}
}   // namespace

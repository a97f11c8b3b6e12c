// The local iCalendar file source: writes and removals through the working copy, attachments,
// reads of good and broken files, import and export, settings, the file monitor and shutdown.
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include "LogCapture.h"
#include "Application/Model/PluginManager.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"
#include "WaitUntil.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "Plugins/iCalendarPlugin/iCalendarThread.h"
#include "Plugins/iCalendarPlugin/MonitorThread.h"

namespace
{
const char* const c_Header = "BEGIN:VCALENDAR\r\nPRODID:-//Toskavelin/iCalendarPlugin V1.15//EN\r\nVERSION:2.0\r\n"
                             "METHOD:PUBLISH\r\nX-WR-CALNAME:Work\r\n";

// The caller owns the parsed component and has to free it with icalcomponent_free. CItems does
// that for the tests that go through it.
icalcomponent* Parse(const std::string& text)
{
    return icalparser_parse_string(text.c_str());
}

// Gives the bytes libical itself writes for a component, folds included, so an expected file can
// be put together from the same components that were handed to the writer. A null result becomes
// an empty string.
std::string Text(icalcomponent* component)
{
    // The _r variant returns a buffer that belongs to the caller instead of one from libical's
    // ring of temporary buffers, so it is copied and then released here.
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text ? text : "";
    icalmemory_free_buffer(text);
    return result;
}

// Joins folded content lines again, so that a long value such as an ATTACH reference can be
// searched for in one piece. Only the CR LF space form is undone: "ab\r\n cd" becomes "abcd",
// while a CR LF before any other character stays.
std::string Unfold(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 2 < text.size() && text[i + 1] == '\n' && text[i + 2] == ' ')
        {
            // Two characters are skipped here and the loop's own increment skips the third, so the
            // whole CR LF space is gone.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Counts matches that do not overlap, as each search starts behind the last match: "aaaa" holds
// "aa" twice. The text searched for must not be empty, since the search would then not move on.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

// Builds an event with fixed times, so its text depends on the arguments alone. What is passed as
// extra goes straight before the END, so it has to be whole lines, each with its own CR LF.
// Without extra the event takes six lines, and the tests that expect a line number in a warning
// rely on that.
std::string Event(const std::string& uid, const std::string& summary, const std::string& extra = "")
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nSUMMARY:" + summary +
           "\r\n" + extra + "END:VEVENT\r\n";
}

// Components the test made; freed at the end.
struct CItems
{
    CItems() = default;
    explicit CItems(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            Add(text);
    }
    // The components stay with this object after a write or removal. Tests therefore still use
    // them afterwards, for instance to get the expected bytes with Text, and they are freed once
    // at the end of the scope.
    ~CItems()
    {
        for (icalcomponent* c : array)
            icalcomponent_free(c);
    }
    // The returned pointer is a view for the caller; the array keeps the component and the
    // destructor frees it.
    icalcomponent* Add(const std::string& text)
    {
        array.push_back(Parse(text));
        return array.back();
    }
    CIcalComponentArray array;
};

// Holds what a test needs to run passes on its own thread: a recorder for what the source reports,
// a temporary folder and a handler named "Work". Members are destroyed in reverse order, so the
// handler goes first and the recorder is still there while it does.
class iCalendarSourceTest : public testing::Test
{
protected:
    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    // There is no configuration behind this handler. The file name reaches a pass through the
    // settings object that Thread() makes, so tests that need stored settings or running threads
    // build a handler of their own.
    CiCalendarHandler m_Handler{nullptr, "Work", "iCalendar Format"};

    wxString File(const wxString& name) const { return m_Dir.File(name); }

    // A sync thread object whose pass operations the test calls itself.
    std::unique_ptr<CiCalendarThread> Thread(const wxString& file)
    {
        // A new thread object with new settings is made on each call, so one pass can learn about
        // an earlier one from the file on disk but not from fields of the thread object. The pass
        // runs inside the call, and its reports can be checked as soon as it returns.
        iCalendarSettings* settings = new iCalendarSettings;
        settings->filename = file;
        return std::make_unique<CiCalendarThread>(&m_Handler, settings);
    }

    // Writes the items in one pass and frees them again, so a test that needs their text
    // afterwards has to build its own copies. The result 0 speaks for the pass, not for each item:
    // an item whose attachment could not be copied is still reported as failed although this check
    // holds.
    void Write(const wxString& file, const std::vector<std::string>& items)
    {
        CItems components(items);
        EXPECT_EQ(Thread(file)->WriteItems(components.array, nullptr, false), 0u);
    }

    // True when there are exactly this many reports, all with the given outcome and for "Work".
    // Reports add up until the recorder is cleared, so after one write and one removal of a single
    // item the count to ask for is 2.
    bool AllWritten(bool success, size_t count)
    {
        const auto reports = m_Recorder.WrittenReports();
        if (reports.size() != count)
            return false;
        for (const auto& report : reports)
            if (report.success != success || report.calendar != "Work")
                return false;
        return true;
    }
};
}   // namespace

// ---- Writing --------------------------------------------------------------------------------

TEST_F(iCalendarSourceTest, WriteToMissingFileCreatesOneCalendarWithTheHeader)
{
    const wxString path = File("cal.ics");
    CItems items({Event("new-1", "First")});
    ASSERT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), 0u);

    const std::string text = CTempDir::ReadFile(path);
    // The comparison covers the whole file: header, the item as libical writes it, one END. Any
    // extra property or line would fail it.
    EXPECT_EQ(text, c_Header + Text(items.array[0]) + "END:VCALENDAR\r\n");
    EXPECT_EQ(Count(text, "BEGIN:VCALENDAR"), 1u);
    EXPECT_FALSE(wxFileName::Exists(path + "-bak"));
    ASSERT_EQ(m_Recorder.WrittenReports().size(), 1u);
    EXPECT_TRUE(m_Recorder.WrittenReports()[0].success);
    EXPECT_EQ(m_Recorder.WrittenReports()[0].calendar, "Work");
    EXPECT_EQ(m_Recorder.WrittenReports()[0].id, "new-1");
}

// Two calendars in one file show where each kind of item goes. The stored "second-1" is replaced
// where it stands in the second calendar, and the unknown UID is added at the end of the first
// one. Unknown properties and components, and even the double space in "keep  me", come through
// unchanged.
TEST_F(iCalendarSourceTest, WriteReplacesInPlaceAppendsNewAndKeepsEverythingElse)
{
    const std::string first = "BEGIN:VCALENDAR\r\nPRODID:-//Other//EN\r\nVERSION:2.0\r\nX-UNKNOWN;P=1:keep  me\r\n";
    const std::string firstItems = Event("one", "One") + "BEGIN:X-CUSTOM\r\nFOO:bar\r\nEND:X-CUSTOM\r\n";
    const std::string secondHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const std::string old = Event("second-1", "Old", "DESCRIPTION:folded\r\n  text\r\nX-ODD:1\r\n");
    const std::string after = Event("second-2", "Stays");
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, first + firstItems + "END:VCALENDAR\r\n" + secondHead + old + after + "END:VCALENDAR\r\n"));

    // The upper case "SECOND-1" has to match the stored "second-1", so UIDs are compared without
    // regard to case. Were they not, the item would be appended and the old one would remain.
    CItems items({Event("SECOND-1", "New"), Event("brand-new", "Added")});
    ASSERT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), 0u);

    // The first calendar had no name, so the writer puts one behind its properties and before its
    // first component. The second calendar gets none. Nothing of the replaced item survives,
    // neither its folded DESCRIPTION nor X-ODD, because a component is replaced whole.
    const std::string expected = first + "X-WR-CALNAME:Work\r\n" + firstItems + Text(items.array[1]) + "END:VCALENDAR\r\n" +
                                 secondHead + Text(items.array[0]) + after + "END:VCALENDAR\r\n";
    EXPECT_EQ(CTempDir::ReadFile(path), expected);
    EXPECT_TRUE(AllWritten(true, 2));
}

TEST_F(iCalendarSourceTest, AnItemWhoseUidTheWriterChangesIsFoundAgainAfterItsWrite)
{
    // UIDs as a file may hold them: a lone carriage return and the escapes of a backspace and
    // a form feed (characters libical's writer leaves out), an escaped comma, and an escape
    // that libical reads as a space at the start (which a read of the written UID trims), and a
    // first UID that reads as a tab (blank once written, so the next UID line is the item's).
    const char* const uids[] = {"a\rb", "a\\bz", "a\\fz", "a\\,b", "\\@x", "\\T\r\nUID:x"};
    const icaltimetype never = icaltime_null_time();
    const wxString path = File("cal.ics");
    for (const char* written : uids)
    {
        // A raw carriage return would garble the trace output, so that case is shown by a name.
        SCOPED_TRACE(std::string(written) == "a\rb" ? "lone CR" : written);
        ASSERT_TRUE(CTempDir::WriteFile(path, std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n") + Event(written, "Old") +
                                                  Event("other", "Stays") + "END:VCALENDAR\r\n"));
        // What the program keeps of the item: its UID as read.
        m_Recorder.Clear();
        ASSERT_EQ(Thread(path)->ReadItems(nullptr, never, false), 0u);
        ASSERT_EQ(m_Recorder.AddedComponents().size(), 2u);
        const wxString kept = m_Recorder.AddedComponents()[0].uid;
        // Changed twice: each change finds the item the file holds, however the last write
        // wrote its UID.
        for (const char* summary : {"New", "Newer"})
        {
            CItems changed({Event("x", summary)});
            icalcomponent_set_uid(changed.array[0], kept.utf8_str());
            ASSERT_EQ(Thread(path)->WriteItems(changed.array, nullptr, false), 0u);
            const std::string text = CTempDir::ReadFile(path);
            // The file holds the changed event and "other". If the stored UID were not recognised,
            // the change would be appended and there would be three events.
            EXPECT_EQ(Count(text, "BEGIN:VEVENT"), 2u) << text;
            // The CR LF belongs to the search text: without it "SUMMARY:New" would also match
            // "SUMMARY:Newer".
            EXPECT_EQ(Count(text, std::string("SUMMARY:") + summary + "\r\n"), 1u) << text;
        }
        // Read back, the item has the UID the program kept.
        m_Recorder.Clear();
        ASSERT_EQ(Thread(path)->ReadItems(nullptr, never, false), 0u);
        const auto added = m_Recorder.AddedComponents();
        EXPECT_EQ(added.size(), 2u);
        // The size check above does not stop the test when it fails, so an empty list is handled
        // here instead of being indexed.
        EXPECT_EQ(added.empty() ? wxString() : added[0].uid, kept);
    }
}

// Four writes name the same zone, first in DTEND and then in DTSTART, and the file ends up with
// one definition of it. A writer that added the zone without looking for it in the file would
// leave several.
TEST_F(iCalendarSourceTest, MissingTimeZoneIsAddedOnce)
{
    const wxString path = File("cal.ics");
    Write(path, {Event("tz-1", "A", "DTEND;TZID=Europe/Helsinki:20260105T130000\r\n")});
    Write(path, {Event("tz-2", "B", "DTEND;TZID=Europe/Helsinki:20260106T130000\r\n")});
    // DTSTART is in UTC, so the zone comes from DTEND; the recorder finds it by location.
    const std::string zoneItem = "BEGIN:VEVENT\r\nUID:tz-3\r\nDTSTART;TZID=Europe/Helsinki:20260107T100000\r\nEND:VEVENT\r\n";
    Write(path, {zoneItem});
    // Writing the same item again replaces it, so UID:tz-3 is still found once below, and the zone
    // already in the file is not added a second time.
    Write(path, {zoneItem});
    const std::string text = CTempDir::ReadFile(path);
    EXPECT_EQ(Count(text, "BEGIN:VTIMEZONE"), 1u) << text;
    // With the colon this matches the line inside the VTIMEZONE. The events refer to the zone as
    // TZID= with an equals sign and are not counted.
    EXPECT_EQ(Count(text, "TZID:Europe/Helsinki\r\n"), 1u) << text;
    // The definition has to stand before the item that uses it.
    EXPECT_LT(text.find("BEGIN:VTIMEZONE"), text.find("UID:tz-3"));
    EXPECT_EQ(Count(text, "UID:tz-3"), 1u);
}

// The master and both exceptions share the UID "rec", so a match on the UID alone would hit the
// master first. The RECURRENCE-ID decides as well: the write for 7 January replaces the second
// exception in its place, and the master and the one for 6 January keep their bytes.
TEST_F(iCalendarSourceTest, OccurrencesAreMatchedOnTheirOwn)
{
    const std::string master = Event("rec", "Series", "RRULE:FREQ=DAILY;COUNT=5\r\n");
    const std::string ex1 = Event("rec", "Moved", "RECURRENCE-ID:20260106T100000Z\r\n");
    const std::string ex2 = Event("rec", "Moved too", "RECURRENCE-ID:20260107T100000Z\r\n");
    const wxString path = File("cal.ics");
    const std::string head = std::string(c_Header);
    ASSERT_TRUE(CTempDir::WriteFile(path, head + master + ex1 + ex2 + "END:VCALENDAR\r\n"));

    // This copy serves only to give the expected text. The write below builds and frees its own.
    CItems items({Event("rec", "Moved again", "RECURRENCE-ID:20260107T100000Z\r\n")});
    Write(path, {Event("rec", "Moved again", "RECURRENCE-ID:20260107T100000Z\r\n")});
    EXPECT_EQ(CTempDir::ReadFile(path), head + master + ex1 + Text(items.array[0]) + "END:VCALENDAR\r\n");
}

// What a removal takes depends on the item passed in. With a RECURRENCE-ID it takes that one
// occurrence; without one it takes the master and each exception with the same UID, here also the
// one spelled "REC".
TEST_F(iCalendarSourceTest, RemovingASeriesRemovesMasterAndExceptions)
{
    const std::string master = Event("rec", "Series", "RRULE:FREQ=DAILY;COUNT=5\r\n");
    const std::string ex1 = Event("REC", "Moved", "RECURRENCE-ID:20260106T100000Z\r\n");
    const std::string ex2 = Event("rec", "Moved too", "RECURRENCE-ID:20260107T100000Z\r\n");
    const std::string other = Event("other", "Stays", "X-KEEP:this\r\n");
    const std::string head = std::string(c_Header);
    const wxString path = File("cal.ics");

    // One occurrence alone.
    ASSERT_TRUE(CTempDir::WriteFile(path, head + master + ex1 + ex2 + other + "END:VCALENDAR\r\n"));
    CItems occurrence({ex2});
    ASSERT_EQ(Thread(path)->RemoveItems(occurrence.array), 0u);
    EXPECT_EQ(CTempDir::ReadFile(path), head + master + ex1 + other + "END:VCALENDAR\r\n");

    // The whole series.
    CItems series({master});
    ASSERT_EQ(Thread(path)->RemoveItems(series.array), 0u);
    EXPECT_EQ(CTempDir::ReadFile(path), head + other + "END:VCALENDAR\r\n");
    EXPECT_FALSE(wxFileName::Exists(path + "-bak"));
    // Reports are counted by item handed in, not by component deleted. The second removal took the
    // master and the remaining exception but gives one report, so the two passes make 2.
    EXPECT_TRUE(AllWritten(true, 2));
}

// The new content is first written to a copy named like the calendar with "-bak" added, which then
// replaces the calendar. When that copy cannot be made, the calendar has not been touched yet and
// keeps its bytes.
TEST_F(iCalendarSourceTest, FailedReplaceLeavesTheFileAndReportsFailureForEveryItem)
{
    const wxString path = File("cal.ics");
    const std::string original = std::string(c_Header) + Event("a", "A") + "END:VCALENDAR\r\n";
    ASSERT_TRUE(CTempDir::WriteFile(path, original));
    // A folder where the working copy should go: it cannot be written.
    ASSERT_TRUE(wxFileName::Mkdir(path + "-bak"));
    CItems items({Event("a", "Changed"), Event("b", "New")});
    // The loop keeps the change and tries again later.
    ASSERT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_EQ(CTempDir::ReadFile(path), original);
    EXPECT_TRUE(AllWritten(false, 2));
    // Two items failed in the same pass, yet the user gets one message.
    ASSERT_EQ(m_Recorder.Messages().size(), 1u);
    EXPECT_TRUE(m_Recorder.Messages()[0].async);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.StartsWith("Write error!\n"));

    // Without this the two reports of the write would be counted together with those of the
    // removal.
    m_Recorder.Clear();
    ASSERT_EQ(Thread(path)->RemoveItems(items.array), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_EQ(CTempDir::ReadFile(path), original);
    EXPECT_TRUE(AllWritten(false, 2));
}

// A file whose mode lets nobody write it is read only, even for root (to whom access(2) says
// any file is writable): neither a write nor a removal rewrites it, and each item is reported
// as not written.
TEST_F(iCalendarSourceTest, ReadOnlyFileModeIsHonouredEvenForRoot)
{
    const wxString path = File("cal.ics");
    const std::string original = std::string(c_Header) + Event("a", "A") + "END:VCALENDAR\r\n";
    ASSERT_TRUE(CTempDir::WriteFile(path, original));
    // Nobody has write permission now. The working copy and the rename need rights on the folder
    // only, so without a look at the file's mode the calendar could still be replaced.
    ASSERT_EQ(::chmod(path.fn_str(), 0444), 0);
    CItems items({Event("a", "Changed"), Event("b", "New")});
    // Kept for a later attempt: the file may become writable.
    EXPECT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
    CItems removed({Event("a", "A")});
    (void)Thread(path)->RemoveItems(removed.array);
    EXPECT_EQ(CTempDir::ReadFile(path), original);
    // Three reports: two items from the write and one from the removal.
    EXPECT_TRUE(AllWritten(false, 3));
    struct stat st;
    ASSERT_EQ(::stat(path.fn_str(), &st), 0);
    // A file replaced by a new one could come back with another mode, so the mode is compared as
    // well as the content.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A component name of many megabytes (a whole broken line) is quoted in the log only as an
// excerpt, however often the file is read or written.
TEST_F(iCalendarSourceTest, HugeComponentNameIsLoggedAsAnExcerpt)
{
    const wxString path = File("cal.ics");
    // 8 * 1024 * 1024 is 8388608, the size that the excerpt in the log has to state.
    const std::string name(8 * 1024 * 1024, 'X');
    // The long name appears twice: as an END that does not fit the open VEVENT, and as the BEGIN
    // of a component that is never closed. Both places make the parser complain about the name.
    const std::string huge = std::string(c_Header) + "BEGIN:VEVENT\r\nUID:a\r\nEND:" + name +
                             "\r\nEND:VEVENT\r\nBEGIN:" + name + "\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(CTempDir::WriteFile(path, huge));
    (void)Thread(path)->ReadItems(nullptr, icaltime_null_time(), false);
    CItems items({Event("b", "B")});
    (void)Thread(path)->WriteItems(items.array, nullptr, false);
    int excerpts = 0;
    for (const auto& line : m_Recorder.LogLines())
    {
        // The limit applies to every line in the log, not just to those about the long name. The
        // failure text is cut as well, so that a failing test does not print megabytes.
        EXPECT_LT(line.text.length(), 400u) << line.text.Left(200);
        excerpts += line.text.Contains("XXXX... (8388608 bytes)");
    }
    EXPECT_GE(excerpts, 2);
}

// A folder that does not exist is not created. The write fails, the item is reported as failed and
// the user is told once, but the result still asks for a later attempt.
TEST_F(iCalendarSourceTest, MissingFolderIsReportedAsFailure)
{
    const wxString path = File("no/such/folder/cal.ics");
    CItems items({Event("a", "A")});
    // Kept for a later attempt: the folder may be on a drive that is not mounted yet.
    EXPECT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_FALSE(wxFileName::Exists(path));
    EXPECT_TRUE(AllWritten(false, 1));
    ASSERT_EQ(m_Recorder.Messages().size(), 1u);
    EXPECT_NE(m_Recorder.Messages()[0].text.Find("does not exits"), wxNOT_FOUND);
}

TEST_F(iCalendarSourceTest, ALinkedCalendarFileStaysALink)
{
    const wxString real = File("real.ics");
    const wxString link = File("link.ics");
    // The link points to a file that does not exist yet. The write has to follow it and create the
    // target; a rename onto the link's own name would put a plain file in its place.
    ASSERT_EQ(::symlink(real.fn_str(), link.fn_str()), 0);
    Write(link, {Event("a", "A")});
    struct stat st;
    // lstat looks at the link itself. stat would follow it and describe the target, and the check
    // below could not hold.
    ASSERT_EQ(::lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(CTempDir::ReadFile(real).find("UID:a"), std::string::npos);
}

// ---- Reading --------------------------------------------------------------------------------

TEST_F(iCalendarSourceTest, ReadHandsOverZonesItemsAndThenTheExceptions)
{
    // The file's order is deliberately awkward: the exception stands before its master, and the
    // zone after both. The read has to sort this out within each calendar, while the second
    // calendar's item still comes after everything from the first.
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:My/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                             "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const std::string text = "BEGIN:VCALENDAR\r\n" + Event("rec", "Moved", "RECURRENCE-ID:20260106T100000Z\r\n") +
                             Event("rec", "Series", "RRULE:FREQ=DAILY\r\n") + zone +
                             "BEGIN:VTODO\r\nUID:todo\r\nEND:VTODO\r\nBEGIN:VJOURNAL\r\nUID:j\r\nEND:VJOURNAL\r\n"
                             "END:VCALENDAR\r\nBEGIN:VCALENDAR\r\n" + Event("two", "Second") + "END:VCALENDAR\r\n";
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, text));
    const icaltimetype never = icaltime_null_time();
    ASSERT_EQ(Thread(path)->ReadItems(nullptr, never, false), 0u);

    const auto added = m_Recorder.AddedComponents();
    // From the first calendar come the series, the task and then the exception, and from the
    // second its one event. The zone goes to the store by another call and the journal is left
    // out, so there are four.
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0].ical.find("SUMMARY:Series") != std::string::npos, true);
    EXPECT_EQ(added[1].uid, "todo");
    EXPECT_NE(added[2].ical.find("RECURRENCE-ID"), std::string::npos);
    EXPECT_EQ(added[3].uid, "two");
    for (const auto& item : added)
        EXPECT_EQ(item.flags, 0);
    // The store is told once how many items the read hands over (not the zone or the journal).
    const auto expected = m_Recorder.ExpectedCounts();
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0].count, added.size());
    EXPECT_EQ(expected[0].calendar, "Work");
    ASSERT_EQ(m_Recorder.TimeZones().size(), 1u);
    EXPECT_EQ(m_Recorder.TimeZones()[0], "My/Zone");
    // The exception, the series and the second calendar's event make 3 VEVENTs, and the task is
    // the one VTODO. Together they are the four items counted above.
    EXPECT_TRUE(m_Recorder.Logged(4, "Read 3 VEVENTs and 1 VTODOs from file"));
    EXPECT_EQ(CTempDir::ReadFile(path), text);
}

// A large file is parsed by helper threads, or on a single core by the reading thread alone;
// what reaches the store is still in file order, each calendar's zones first and its overridden
// occurrences after its other items.
TEST_F(iCalendarSourceTest, LargeFileIsHandedOverInFileOrder)
{
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Late/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                             "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    std::string text;
    std::vector<std::string> expected;
    // Each calendar gets 1500 components of mixed kinds. The first test that fits decides: i = 0
    // is a task, 5 an exception, 7 a journal, 13 a task again. Journals turn up 8 times (7, 218,
    // and so on to 1484), so each calendar hands over 1492 items and the file 2984.
    for (int calendar = 0; calendar < 2; ++calendar)
    {
        text += "BEGIN:VCALENDAR\r\n";
        std::vector<std::string> exceptions;
        // The expected list grows in file order, while the exceptions are collected apart, because
        // the read holds them back until the calendar's other items are handed over.
        for (int i = 0; i < 1500; ++i)
        {
            const std::string uid = "c" + std::to_string(calendar) + "-" + std::to_string(i);
            if (i % 97 == 5)
            {
                text += Event(uid, "Moved", "RECURRENCE-ID:20260106T100000Z\r\n");
                exceptions.push_back(uid + " Moved");
            }
            else if (i % 211 == 7)
            {
                text += "BEGIN:VJOURNAL\r\nUID:" + uid + "\r\nEND:VJOURNAL\r\n";
            }
            else if (i % 13 == 0)
            {
                text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:Task\r\nEND:VTODO\r\n";
                expected.push_back(uid + " Task");
            }
            else
            {
                text += Event(uid, "Item");
                expected.push_back(uid + " Item");
            }
        }
        if (calendar == 0)
            text += zone;   // after the items that may use it
        text += "END:VCALENDAR\r\n";
        // Appended per calendar, not at the end of the file: the exceptions of the first calendar
        // come before the first item of the second.
        expected.insert(expected.end(), exceptions.begin(), exceptions.end());
    }
    const wxString path = File("large.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, text));

    cpu_set_t every;
    ASSERT_EQ(sched_getaffinity(0, sizeof(every), &every), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first core this process may run on. Core 0 cannot be assumed, as a container or a
    // test runner may have been given others.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &every))
        {
            CPU_SET(cpu, &one);
            break;
        }
    for (const cpu_set_t* cores : {&every, &one})
    {
        const char* name = cores == &one ? "one core" : "every core";
        m_Recorder.Clear();
        // The reading thread is bound as the whole process would be.
        ASSERT_EQ(sched_setaffinity(0, sizeof(*cores), cores), 0) << name;
        const uint32_t read = Thread(path)->ReadItems(nullptr, icaltime_null_time(), false);
        // The mask is put back before the result of the read is checked. A failed check ends the
        // test at once, and later tests in this process would otherwise stay on one core.
        ASSERT_EQ(sched_setaffinity(0, sizeof(every), &every), 0) << name;
        ASSERT_EQ(read, 0u) << name;

        std::vector<std::string> added;
        for (const auto& item : m_Recorder.AddedComponents())
        {
            const size_t at = item.ical.find("SUMMARY:");
            // Cuts the value out of the SUMMARY line. The 8 is the length of "SUMMARY:"; with the
            // line at position 100 and its carriage return at 112, 112 - 100 - 8 leaves the 4
            // characters of "Item".
            added.push_back(item.uid.ToStdString() + " " +
                            (at == std::string::npos ? "" : item.ical.substr(at + 8, item.ical.find('\r', at) - at - 8)));
        }
        EXPECT_EQ(added, expected) << name;
        ASSERT_EQ(m_Recorder.TimeZones().size(), 1u) << name;
        EXPECT_EQ(m_Recorder.TimeZones()[0], "Late/Zone") << name;
    }
}

// The helpers parse a large file's items while the file is still being split; the items of a
// calendar that is never closed (before the next one, or at the end of the file) and an item
// cut short are still not handed over, and the rest keep their order.
TEST_F(iCalendarSourceTest, ALargeFilesBrokenPartsAreLeftOut)
{
    std::string text;
    std::vector<std::string> expected;
    // Adds a run of events and, when they should reach the store, their UIDs to the expected list.
    // The flag is set by hand for each run, so the list says what the read should do and is not
    // derived from the text.
    const auto events = [&](const std::string& prefix, int count, bool kept) {
        for (int i = 0; i < count; ++i)
        {
            text += Event(prefix + std::to_string(i), "Item");
            if (kept)
                expected.push_back(prefix + std::to_string(i));
        }
    };
    // Only the middle calendar is closed. The 300 "lost-" events belong to one that is cut off by
    // the next BEGIN:VCALENDAR, and the 300 "tail-" events to one cut off by the end of the file.
    // What remains is a-0 to a-299 and b-0 to b-299; the half item between them is dropped without
    // taking b-0 with it.
    text += "BEGIN:VCALENDAR\r\n";
    events("lost-", 300, false);
    text += "BEGIN:VCALENDAR\r\n";
    events("a-", 300, true);
    text += "BEGIN:VEVENT\r\nUID:cut\r\nSUMMARY:Half\r\n";
    events("b-", 300, true);
    text += "END:VCALENDAR\r\nBEGIN:VCALENDAR\r\n";
    events("tail-", 300, false);
    const wxString path = File("large-broken.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, text));
    // The read succeeds although two calendars and an item are broken, since one calendar is
    // whole. A file without any closed calendar fails instead, as the next test shows.
    ASSERT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), 0u);

    std::vector<std::string> added;
    for (const auto& item : m_Recorder.AddedComponents())
        added.push_back(item.uid.ToStdString());
    EXPECT_EQ(added, expected);
    std::string warnings;
    for (const auto& line : m_Recorder.LogLines())
        if (line.level == 2)
            warnings += line.text.ToStdString() + "\n";
    EXPECT_NE(warnings.find("the VCALENDAR (line 1) is not closed before the next VCALENDAR begins"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("is broken (END:VEVENT is missing before the next VEVENT"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("is not closed: the file ends inside VCALENDAR"), std::string::npos) << warnings;
    EXPECT_EQ(CTempDir::ReadFile(path), text);
}

// None of these files contains a closed calendar, so there is nothing to read and, more
// importantly, nothing a write could safely rebuild the file from. Replacing it would destroy what
// the user may still want to repair.
TEST_F(iCalendarSourceTest, BrokenFilesGiveNoItemsAnErrorAndStayUntouched)
{
    const std::string good = "BEGIN:VCALENDAR\r\n" + Event("a", "A");
    const struct
    {
        const char* name;
        // A std::string, because UTF-16 text is full of zero bytes. That case gives its length: 2
        // bytes of byte order mark, 15 characters of BEGIN:VCALENDAR at 2 bytes each and 4 bytes
        // for the line end make 36.
        std::string bytes;
    } cases[] = {
        {"truncated", good + "BEGIN:VEVENT\r\nUID:b\r\nSUMM"},
        {"garbage", "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR garbage"},
        {"utf-16 without its END", std::string("\xFF\xFE" "B\0E\0G\0I\0N\0:\0V\0C\0A\0L\0E\0N\0D\0A\0R\0\r\0\n\0", 36)},
        {"plain text", "Shopping list\r\nmilk\r\n"},
    };
    for (const auto& c : cases)
    {
        m_Recorder.Clear();
        const wxString path = File(wxString("broken-") + c.name + ".ics");
        ASSERT_TRUE(CTempDir::WriteFile(path, c.bytes));
        // A read gives up with a plain failure, while the write below returns the result that
        // keeps the change for another attempt, because losing a change would be worse than
        // reading nothing.
        EXPECT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_FAILED) << c.name;
        EXPECT_TRUE(m_Recorder.AddedComponents().empty()) << c.name;
        EXPECT_TRUE(m_Recorder.Logged(1, "is not a valid iCalendar file")) << c.name;

        // A write does not touch it either; it waits until the file can be read.
        CItems items({Event("x", "X")});
        EXPECT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
        EXPECT_TRUE(AllWritten(false, 1)) << c.name;
        EXPECT_EQ(CTempDir::ReadFile(path), c.bytes) << c.name;
        EXPECT_FALSE(wxFileName::Exists(path + "-bak")) << c.name;
    }
}

TEST_F(iCalendarSourceTest, OtherEncodingsAreDecodedWithAWarning)
{
    const std::string cafe = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:c\r\nSUMMARY:Caf\xE9\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    std::string utf16 = "\xFF\xFE";
    // Little-endian UTF-16 puts the low byte first, so each of these characters becomes its own
    // byte followed by a zero. That also holds for E9, since Latin-1 codes equal the first 256
    // code points of Unicode. The literal needs its length of 2, or it would end at the zero.
    for (char c : cafe)
        utf16 += c == '\xE9' ? std::string("\xE9\0", 2) : std::string{c, '\0'};
    const struct
    {
        const char* name;
        std::string bytes;
        const char* warning;
    } cases[] = {{"latin-1", cafe, "is not UTF-8 (line 4)"}, {"utf-16", utf16, "UTF-16 (little-endian)"}};
    for (const auto& c : cases)
    {
        m_Recorder.Clear();
        const wxString path = File(wxString(c.name) + ".ics");
        ASSERT_TRUE(CTempDir::WriteFile(path, c.bytes));
        ASSERT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), 0u) << c.name;
        const auto added = m_Recorder.AddedComponents();
        ASSERT_EQ(added.size(), 1u) << c.name;
        // Both inputs must reach the store as the same UTF-8 text, in which E9 has become the two
        // bytes C3 A9.
        EXPECT_NE(added[0].ical.find("SUMMARY:Caf\xC3\xA9\r\n"), std::string::npos) << c.name << added[0].ical;
        EXPECT_TRUE(m_Recorder.Logged(2, c.warning)) << c.name;
        EXPECT_EQ(CTempDir::ReadFile(path), c.bytes) << "reading changes nothing";

        // A write keeps the item and writes the file as UTF-8.
        Write(path, {Event("d", "D")});
        const std::string written = CTempDir::ReadFile(path);
        EXPECT_NE(written.find("SUMMARY:Caf\xC3\xA9\r\n"), std::string::npos) << c.name << written;
        EXPECT_NE(written.find("UID:d"), std::string::npos) << c.name;
    }
}

TEST_F(iCalendarSourceTest, BrokenComponentIsSkippedAndKeptByteForByte)
{
    // Ten events, the fourth without the END of its alarm, the last without its own END.
    std::string items;
    for (int i = 1; i <= 9; ++i)
    {
        items += i == 4 ? "BEGIN:VEVENT\r\nUID:e4\r\nSUMMARY:Broken\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VEVENT\r\n"
                        : Event("e" + std::to_string(i), "Event " + std::to_string(i));
    }
    const std::string broken4 = "BEGIN:VEVENT\r\nUID:e4\r\nSUMMARY:Broken\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VEVENT\r\n";
    const std::string broken10 = "BEGIN:VEVENT\r\nUID:e10\r\nSUMMARY:Also broken\r\n";
    const std::string second = "BEGIN:VCALENDAR\r\n" + Event("s1", "Second calendar") + "END:VCALENDAR\r\n";
    const std::string text = std::string(c_Header) + items + broken10 + "END:VCALENDAR\r\n" + second;
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, text));

    ASSERT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), 0u);
    std::vector<std::string> uids;
    for (const auto& item : m_Recorder.AddedComponents())
        uids.push_back(item.uid.ToStdString());
    EXPECT_EQ(uids, (std::vector<std::string>{"e1", "e2", "e3", "e5", "e6", "e7", "e8", "e9", "s1"}));
    int warnings = 0;
    for (const auto& line : m_Recorder.LogLines())
        warnings += line.level == 2 && (line.text.Contains("the VEVENT (line 24) is broken") ||
                                        line.text.Contains("the VEVENT (line 60) is broken"));
    EXPECT_EQ(warnings, 2) << m_Recorder.LogText();

    // Writes to the others succeed; the broken components stay as they were, also when an
    // item with their UID is written or removed.
    m_Recorder.Clear();
    // Covers a replacement (e7), a new item, and an item with the UID of a broken component. The
    // last cannot replace the broken one, whose extent and content are not certain, so it is added
    // as a separate item.
    CItems changed({Event("e7", "Changed"), Event("new", "New"), Event("e4", "Written")});
    ASSERT_EQ(Thread(path)->WriteItems(changed.array, nullptr, false), 0u);
    EXPECT_TRUE(AllWritten(true, 3));
    // Of these, e4 matches the item just written and e2 an ordinary one. The broken e10 is not
    // matched and stays, and the pass still succeeds.
    CItems removed({Event("e4", "x"), Event("e10", "x"), Event("e2", "x")});
    ASSERT_EQ(Thread(path)->RemoveItems(removed.array), 0u);
    const std::string after = CTempDir::ReadFile(path);
    EXPECT_EQ(Count(after, broken4), 1u) << after;
    // New items have to go before the unclosed component. Placed after it, they would come to lie
    // behind a BEGIN:VEVENT that has no END.
    EXPECT_EQ(Count(after, broken10 + "END:VCALENDAR\r\n"), 1u) << "the unclosed one stays last" << after;
    EXPECT_EQ(Count(after, "SUMMARY:Changed"), 1u);
    EXPECT_EQ(Count(after, "UID:e2\r\n"), 0u);
    // The e4 that was written is a new item beside the broken one, and the removal took it.
    EXPECT_EQ(Count(after, "SUMMARY:Written"), 0u);
    EXPECT_NE(after.find(second), std::string::npos);

    m_Recorder.Clear();
    ASSERT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), 0u);
    uids.clear();
    for (const auto& item : m_Recorder.AddedComponents())
        uids.push_back(item.uid.ToStdString());
    // "new" stands at the end of the first calendar, so it comes before s1 from the second.
    EXPECT_EQ(uids, (std::vector<std::string>{"e1", "e3", "e5", "e6", "e7", "e8", "e9", "new", "s1"}));
}

TEST_F(iCalendarSourceTest, ACutItemEndsWhereTheNextOneBegins)
{
    // Forty events, the twentieth cut off before its END, the one after it with an alarm.
    const std::string cut = "BEGIN:VEVENT\r\nUID:e20\r\nSUMMARY:Cut\r\nDESCRIPTION:the rest of this line is mis\r\n";
    const std::string alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n";
    std::string text = c_Header;
    std::vector<std::string> expected;
    for (int i = 1; i <= 40; ++i)
    {
        const std::string uid = "e" + std::to_string(i);
        text += i == 20 ? cut : Event(uid, "Event " + std::to_string(i), i == 21 ? alarm : "");
        if (i != 20)
            expected.push_back(uid);
    }
    text += "END:VCALENDAR\r\n";
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, text));
    // Clears the recorder first, so the returned UIDs and the log lines checked afterwards come
    // from this read alone.
    auto readUids = [&] {
        m_Recorder.Clear();
        EXPECT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), 0u);
        std::vector<std::string> uids;
        for (const auto& item : m_Recorder.AddedComponents())
            uids.push_back(item.uid.ToStdString());
        return uids;
    };
    EXPECT_EQ(readUids(), expected);
    EXPECT_TRUE(m_Recorder.Logged(2, "the VEVENT (line 120) is broken (END:VEVENT is missing before "
                                     "the next VEVENT (line 124))"));

    // The event after the cut one is removed, another changed, one added: the cut bytes stay
    // as they were and the others read as written.
    CItems removed({Event("e21", "x")});
    ASSERT_EQ(Thread(path)->RemoveItems(removed.array), 0u);
    m_Recorder.Clear();
    CItems changed({Event("e22", "Changed"), Event("new", "New"), Event("e20", "Written")});
    ASSERT_EQ(Thread(path)->WriteItems(changed.array, nullptr, false), 0u);
    EXPECT_TRUE(AllWritten(true, 3));
    const std::string after = CTempDir::ReadFile(path);
    EXPECT_EQ(Count(after, cut), 1u) << after;
    EXPECT_EQ(Count(after, "UID:e21\r\n"), 0u);
    EXPECT_EQ(Count(after, "SUMMARY:Changed"), 1u);
    // The list has no e20, so e1 to e19 fill positions 0 to 18 and e21 is at 19.
    expected.erase(expected.begin() + 19);   // e21
    expected.push_back("new");
    expected.push_back("e20");   // written beside the cut one, which is still not read
    EXPECT_EQ(readUids(), expected);
}

TEST_F(iCalendarSourceTest, ARemovalThatWouldLetACutItemTakeInTheRestIsRefused)
{
    // Without the one event after the cut one, only an unknown component the calendar's END
    // closes would follow it: that event stays, and says so; the other removal goes ahead.
    const std::string rest = "BEGIN:VEVENT\r\nUID:cut\r\n" + Event("after", "After") + "BEGIN:X-THING\r\nA:b\r\n";
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, std::string(c_Header) + Event("first", "First") + "END:VCALENDAR\r\n" +
                                              "BEGIN:VCALENDAR\r\n" + rest + "END:VCALENDAR\r\n"));
    CItems removed({Event("after", "x"), Event("first", "x")});
    // The pass as a whole returns 0 although one item was refused. Whether an item was removed has
    // to be taken from its own report, as the list below does.
    ASSERT_EQ(Thread(path)->RemoveItems(removed.array), 0u);
    std::vector<std::string> reports;
    for (const auto& report : m_Recorder.WrittenReports())
        reports.push_back(report.id.ToStdString() + (report.success ? " removed" : " kept"));
    EXPECT_EQ(reports, (std::vector<std::string>{"after kept", "first removed"}));
    EXPECT_EQ(CTempDir::ReadFile(path), std::string(c_Header) + "END:VCALENDAR\r\nBEGIN:VCALENDAR\r\n" + rest +
                                             "END:VCALENDAR\r\n");
    EXPECT_TRUE(m_Recorder.Logged(1, "the VEVENT (line 16) is not removed"));
}

// The item is not in the file afterwards, which is all a removal asks for, so it counts as done.
// The file is created with no bytes at all, not with an empty calendar.
TEST_F(iCalendarSourceTest, RemovingFromAMissingFileCreatesItEmpty)
{
    const wxString path = File("gone.ics");
    CItems items({Event("a", "A")});
    ASSERT_EQ(Thread(path)->RemoveItems(items.array), 0u);
    EXPECT_TRUE(wxFileName::FileExists(path));
    EXPECT_EQ(CTempDir::ReadFile(path), "");
    EXPECT_FALSE(wxFileName::Exists(path + "-bak"));
    EXPECT_TRUE(AllWritten(true, 1));
}

TEST_F(iCalendarSourceTest, ReadOfAMissingFileFails)
{
    // Unlike a removal or a write, a read creates nothing: a missing file is a failure with a
    // warning in the log.
    EXPECT_EQ(Thread(File("gone.ics"))->ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Recorder.Logged(2, "does not exist."));
}

// ---- Attachments ----------------------------------------------------------------------------

TEST_F(iCalendarSourceTest, PickedAttachmentIsCopiedAndRemovedWithTheItem)
{
    const wxString path = File("cal.ics");
    const wxString picked = File("my report.pdf");
    ASSERT_TRUE(CTempDir::WriteFile(picked, "pdf bytes"));
    // Only a path marked like this is copied into the calendar's folder. The mark tells a file the
    // user chose from a path that merely stands in an item, as the next test shows.
    CiCalendarHandler::MarkPickedAttachment(picked);

    Write(path, {Event("att-1", "With file", "ATTACH:" + std::string(CiCalendarHandler::PathToAttachment(picked).utf8_str()) + "\r\n")});
    // The copy lies in a folder named after the calendar file with "-attachments" added. Its name
    // is the original one, a tilde and the UID, so two items can have attachments of the same
    // name.
    const wxString copy = path + "-attachments/my report.pdf~att-1";
    EXPECT_EQ(CTempDir::ReadFile(copy), "pdf bytes");
    EXPECT_EQ(CTempDir::ReadFile(picked), "pdf bytes");
    const std::string reference = "ATTACH:file:" + std::string(m_Dir.Path().utf8_str()) + "/cal.ics-attachments/my%20report.pdf~att-1";
    // The reference is long enough for the writer to fold its line, so the text is unfolded before
    // the search.
    EXPECT_NE(Unfold(CTempDir::ReadFile(path)).find(reference), std::string::npos) << CTempDir::ReadFile(path);
    // The write changed the item, as its ATTACH now names the copy and not the picked file. The
    // changed item is therefore handed back, so that the store holds the same reference as the
    // file.
    const auto added = m_Recorder.AddedComponents();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].flags, 0x12);
    EXPECT_NE(Unfold(added[0].ical).find(reference), std::string::npos);
    EXPECT_TRUE(AllWritten(true, 1));

    // Rewriting the stored version copies nothing again.
    m_Recorder.Clear();
    // The item now refers to the copy already in the folder, so there is nothing to copy and
    // nothing to hand back to the store.
    Write(path, {Event("att-1", "Renamed", reference.substr(0) + "\r\n")});
    EXPECT_TRUE(m_Recorder.AddedComponents().empty());
    EXPECT_EQ(CTempDir::ReadFile(copy), "pdf bytes");

    // Another picked file outside the folder replaces the copy.
    const wxString other = File("other.txt");
    ASSERT_TRUE(CTempDir::WriteFile(other, "other"));
    CiCalendarHandler::MarkPickedAttachment(other);
    Write(path, {Event("att-1", "Other", "ATTACH:" + std::string(CiCalendarHandler::PathToAttachment(other).utf8_str()) + "\r\n")});
    // The item no longer refers to the first copy, so that copy is deleted with the same write
    // that brings in the new one.
    EXPECT_FALSE(wxFileName::Exists(copy));
    EXPECT_EQ(CTempDir::ReadFile(path + "-attachments/other.txt~att-1"), "other");

    CItems remove({Event("att-1", "Other", "ATTACH:" + std::string(CiCalendarHandler::PathToAttachment(path + "-attachments/other.txt~att-1").utf8_str()) + "\r\n")});
    ASSERT_EQ(Thread(path)->RemoveItems(remove.array), 0u);
    EXPECT_FALSE(wxFileName::Exists(path + "-attachments/other.txt~att-1"));
    // A removal deletes the calendar's own copy. The file the user picked lies outside the folder
    // and stays.
    EXPECT_EQ(CTempDir::ReadFile(other), "other");
}

TEST_F(iCalendarSourceTest, AttachmentNamedByACalendarIsNeverCopied)
{
    const wxString path = File("cal.ics");
    const wxString secret = File("secret.txt");
    ASSERT_TRUE(CTempDir::WriteFile(secret, "private"));
    // A reference to an existing local file that was never marked as picked, as an imported
    // calendar could carry it. Copying it would bring a file into the calendar's folder that the
    // user did not choose, so the reference is kept as text and nothing is read.
    const std::string value = std::string(CiCalendarHandler::PathToAttachment(secret).utf8_str());
    Write(path, {Event("imp-1", "Imported", "ATTACH:" + value + "\r\n")});
    EXPECT_FALSE(wxFileName::Exists(path + "-attachments"));
    EXPECT_NE(Unfold(CTempDir::ReadFile(path)).find("ATTACH:" + value), std::string::npos);
    EXPECT_TRUE(m_Recorder.AddedComponents().empty());
    EXPECT_TRUE(AllWritten(true, 1));

    // Nor can a UID steer the copy out of the folder.
    const wxString picked = File("pick.txt");
    ASSERT_TRUE(CTempDir::WriteFile(picked, "p"));
    CiCalendarHandler::MarkPickedAttachment(picked);
    // The UID becomes part of a file name, so a slash in it could lead out of the folder. Each
    // slash is turned into an underscore and the dots stay: "../../escape" gives
    // "pick.txt~.._.._escape", a plain name inside the folder.
    Write(path, {Event("../../escape", "Odd", "ATTACH:" + std::string(CiCalendarHandler::PathToAttachment(picked).utf8_str()) + "\r\n")});
    EXPECT_TRUE(wxFileName::FileExists(path + "-attachments/pick.txt~.._.._escape"));
    EXPECT_FALSE(wxFileName::Exists(File("escape")));
}

TEST_F(iCalendarSourceTest, FailedAttachmentCopyWritesTheItemWithoutItAndReportsFailure)
{
    const wxString path = File("cal.ics");
    const wxString missing = File("vanished.pdf");
    // Marked as picked, but the file is not there when the write comes to copy it.
    CiCalendarHandler::MarkPickedAttachment(missing);
    Write(path, {Event("lost", "Lost", "ATTACH:" + std::string(CiCalendarHandler::PathToAttachment(missing).utf8_str()) + "\r\n")});
    const std::string text = CTempDir::ReadFile(path);
    EXPECT_NE(text.find("UID:lost"), std::string::npos);
    EXPECT_EQ(text.find("ATTACH"), std::string::npos);
    // The pass itself succeeds and the event is in the file, but the report says failure, because
    // the attachment the user asked for is missing from it.
    EXPECT_TRUE(AllWritten(false, 1));
}

TEST(iCalendarPathTest, ReferencesAndNames)
{
    // Characters are escaped byte by byte in UTF-8, so the one character ä becomes %C3%A4. Slashes
    // stay, and the next line shows the way back.
    EXPECT_EQ(CiCalendarHandler::PathToAttachment(wxString::FromUTF8("/home/u/a b/\xC3\xA4.pdf")), "file:/home/u/a%20b/%C3%A4.pdf");
    EXPECT_EQ(CiCalendarHandler::AttachmentToPath("file:/home/u/a%20b/%C3%A4.pdf"), wxString::FromUTF8("/home/u/a b/\xC3\xA4.pdf"));
    // An empty result means that the value names no usable local file. That covers another scheme,
    // an escaped zero byte, which would cut the path short in C calls, and bytes that are not
    // valid UTF-8.
    EXPECT_EQ(CiCalendarHandler::AttachmentToPath("http://example.invalid/x"), "");
    EXPECT_EQ(CiCalendarHandler::AttachmentToPath("file:/a%00b"), "");
    EXPECT_EQ(CiCalendarHandler::AttachmentToPath("file:/a%F4%90%80%80b"), "") << "past U+10FFFF";
    EXPECT_EQ(CiCalendarHandler::NormalizePath("/a//b/./c/../d"), "/a/b/d");
    // Going up from the root stays at the root, so surplus ".." parts vanish. A relative path
    // gives an empty result, as there is no folder to resolve it against.
    EXPECT_EQ(CiCalendarHandler::NormalizePath("/../../etc"), "/etc");
    EXPECT_EQ(CiCalendarHandler::NormalizePath("relative/x"), "");
    EXPECT_EQ(CiCalendarHandler::GetPlainAttachmentName("report.pdf~1234"), "report.pdf");
    // The name ends at the first tilde, not the last, so an older suffix goes too. A tilde that
    // belongs to the name itself is written with a backslash before it: "a\~b~uid" gives "a~b".
    EXPECT_EQ(CiCalendarHandler::GetPlainAttachmentName("report.pdf~old~uid"), "report.pdf");
    EXPECT_EQ(CiCalendarHandler::GetPlainAttachmentName("report.pdf"), "report.pdf");
    EXPECT_EQ(CiCalendarHandler::GetPlainAttachmentName("a\\~b~uid"), "a~b");
}

// ---- Import and export ----------------------------------------------------------------------

TEST_F(iCalendarSourceTest, CanImportByExtensionOrContent)
{
    ASSERT_TRUE(CTempDir::WriteFile(File("calendar.txt"), "junk\nBEGIN:VCALENDAR\nEND:VCALENDAR\n"));
    ASSERT_TRUE(CTempDir::WriteFile(File("notes.txt"), "BEGIN:VCARD\n"));
    // The extension decides first, in any case and even for a file that does not exist. For other
    // names the content is searched, and BEGIN:VCALENDAR need not be on the first line. A missing
    // file with another extension is refused.
    const struct
    {
        const char* name;
        bool expected;
    } cases[] = {{"missing.ICS", true}, {"missing.vcs", true}, {"calendar.txt", true}, {"notes.txt", false}, {"missing.txt", false}};
    CiCalendarHandler importer(nullptr, "", "iCalendar Format");
    for (const auto& c : cases)
        EXPECT_EQ(importer.CanImport(File(c.name)), c.expected) << c.name;
}

TEST_F(iCalendarSourceTest, ImportGivesMissingUidsAndMakesRelativeAttachmentsAbsolute)
{
    const wxString in = File("in.ics");
    // One event without a UID, a zone and a task with a relative attachment. The zone is passed on
    // separately, so two components are expected in the array.
    ASSERT_TRUE(CTempDir::WriteFile(in, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:No uid\r\nEND:VEVENT\r\n"
                                        "BEGIN:VTIMEZONE\r\nTZID:Imported/Zone\r\nEND:VTIMEZONE\r\n"
                                        "BEGIN:VTODO\r\nUID:keep-me\r\nATTACH:file:./cal.ics-attachments/my%20report.pdf\r\nEND:VTODO\r\n"
                                        "END:VCALENDAR\r\n"));
    CiCalendarHandler importer(nullptr, "", "iCalendar Format");
    CIcalComponentArray found;
    ASSERT_TRUE(importer.Import(found, in));
    ASSERT_EQ(found.size(), 2u);
    const wxString uid = CPluginHandler::GetGuid(found[0]);
    // The new UID has the usual GUID form in lower case hex digits: groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(wxRegEx("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").Matches(uid)) << uid;
    bool logged = false;
    for (const auto& line : m_Recorder.LogLines())
        logged |= line.level == 1 && line.text.EndsWith("The item doesn't contain UID so a new one will be created.");
    EXPECT_TRUE(logged);
    EXPECT_EQ(CPluginHandler::GetGuid(found[1]), "keep-me");
    // The "./" is resolved against the folder of the imported file. The program could not find the
    // attachment by a relative path once the item lives in another calendar.
    EXPECT_EQ(CiCalendarHandler::GetAttachValue(found[1]), "file:" + m_Dir.Path() + "/cal.ics-attachments/my%20report.pdf");
    EXPECT_EQ(m_Recorder.TimeZones(), std::vector<wxString>{"Imported/Zone"});
    // Imported components belong to the caller, who frees them.
    for (icalcomponent* c : found)
        icalcomponent_free(c);

    ASSERT_TRUE(CTempDir::WriteFile(File("bad.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n"));
    CIcalComponentArray none;
    // With no closed calendar in the file the import fails as a whole, and the array stays empty
    // so that nothing has to be freed.
    EXPECT_FALSE(importer.Import(none, File("bad.ics")));
    EXPECT_TRUE(none.empty());

    // A broken component is left out with a warning; the rest is imported.
    ASSERT_TRUE(CTempDir::WriteFile(File("part.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nEND:VTODO\r\n"
                                                      "END:VEVENT\r\n" + Event("ok", "Caf\xE9") + "END:VCALENDAR\r\n"));
    CIcalComponentArray part;
    ASSERT_TRUE(importer.Import(part, File("part.ics")));
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(CPluginHandler::GetGuid(part[0]), "ok");
    EXPECT_NE(Text(part[0]).find("SUMMARY:Caf\xC3\xA9"), std::string::npos);
    int warnings = 0;
    for (const auto& line : m_Recorder.LogLines())
        warnings += line.level == 2 && (line.text.Contains("the VEVENT (line 2) is broken") || line.text.Contains("not UTF-8"));
    // One warning for the broken event and one for the text that is not UTF-8. The log still holds
    // the lines of the two earlier imports, so the count also shows that those gave no such
    // warning.
    EXPECT_EQ(warnings, 2);
    for (icalcomponent* c : part)
        icalcomponent_free(c);
}

TEST_F(iCalendarSourceTest, ExportStripsXPropertiesAndCopiesAttachmentsBeside)
{
    // A configured calendar whose attachment folder holds the item's copy.
    const wxString settingsFile = File("settings.ini");
    wxFileConfig config("", "", settingsFile, "", wxCONFIG_USE_LOCAL_FILE);
    config.Write("/iCalendar Format/Home/Filename", File("home.ics"));
    config.SetPath("/");
    CiCalendarHandler home(&config, "Home", "iCalendar Format");
    ASSERT_TRUE(wxFileName::Mkdir(File("home.ics-attachments")));
    const wxString stored = File("home.ics-attachments/report.pdf~exp-1");
    ASSERT_TRUE(CTempDir::WriteFile(stored, "report"));
    const wxString outside = File("outside.txt");
    ASSERT_TRUE(CTempDir::WriteFile(outside, "not to be exported"));

    CItems items;
    items.Add("BEGIN:VEVENT\r\nUID:exp-1\r\nDTSTART:20260105T100000Z\r\nX-TOSKAVELIN-SHOW:1\r\nX-MOZ-LASTACK:20260101T000000Z\r\nX-LIC-ERROR:old complaint\r\nATTACH:" +
              std::string(CiCalendarHandler::PathToAttachment(stored).utf8_str()) + "\r\nEND:VEVENT\r\n");
    items.Add("BEGIN:VTODO\r\nUID:exp-2\r\nDTSTAMP:20260101T000000Z\r\nATTACH:" +
              std::string(CiCalendarHandler::PathToAttachment(outside).utf8_str()) + "\r\nEND:VTODO\r\n");
    // Taken before the export and compared afterwards: properties are stripped and references
    // changed for the exported file, while the caller's items must remain as they were.
    const std::string before = Text(items.array[0]) + Text(items.array[1]);

    CiCalendarHandler exporter(nullptr, "", "iCalendar Format");
    // Without an extension the file becomes "out.ics", but its attachment folder is
    // "out-attachments". The name given by the caller is used for the folder as it is.
    ASSERT_TRUE(exporter.Export(items.array, File("out")));
    const std::string text = Unfold(CTempDir::ReadFile(File("out.ics")));
    // This also covers the calendar's own properties: a handler without a name writes no
    // X-WR-CALNAME.
    EXPECT_EQ(text.find("X-"), std::string::npos) << text;
    EXPECT_NE(text.find("PRODID:-//Toskavelin/iCalendarPlugin V1.15//EN"), std::string::npos);
    // The exported attachment has its plain name again, without the tilde and the UID, and the
    // reference is relative, so the file and its folder can be moved together.
    EXPECT_NE(text.find("ATTACH:file:./out-attachments/report.pdf"), std::string::npos) << text;
    EXPECT_EQ(CTempDir::ReadFile(File("out-attachments/report.pdf")), "report");
    // The second item refers to a file that does not lie in an attachment folder of a calendar.
    // Neither the file nor its path goes into the export, so an exported calendar does not give
    // away where other files lie.
    EXPECT_EQ(text.find("outside.txt"), std::string::npos);
    EXPECT_FALSE(wxFileName::Exists(File("out-attachments/outside.txt")));
    EXPECT_NE(text.find("DTSTAMP:"), std::string::npos);
    EXPECT_EQ(Text(items.array[0]) + Text(items.array[1]), before);

    // With an extension the folder keeps it; a named handler writes its calendar name.
    ASSERT_TRUE(home.Export(items.array, File("out2.ics")));
    const std::string named = CTempDir::ReadFile(File("out2.ics"));
    EXPECT_NE(named.find("X-WR-CALNAME:Home"), std::string::npos);
    EXPECT_NE(Unfold(named).find("ATTACH:file:./out2.ics-attachments/report.pdf"), std::string::npos);
    EXPECT_TRUE(wxFileName::FileExists(File("out2.ics-attachments/report.pdf")));
}

// ---- Settings -------------------------------------------------------------------------------

TEST_F(iCalendarSourceTest, SettingsRowsAndTheirGroup)
{
    wxFileConfig config("", "", File("settings.ini"), "", wxCONFIG_USE_LOCAL_FILE);
    config.Write("/iCalendar Format/Cal/Filename", "cals/work.ics");
    config.Write("/iCalendar Format/Cal/Monitor", true);
    config.SetPath("/");
    CiCalendarHandler handler(&config, "Cal", "iCalendar Format");
    // The rows come as an array of pointers whose length Count finds out, and they have a fixed
    // order that the test relies on: the file first, then the monitor switch.
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    ASSERT_EQ(CalendarHandlerSetting::Count(rows), 2);
    EXPECT_EQ(rows[0]->name, "Filename");
    EXPECT_EQ(rows[0]->type, SETTING_TYPE_FILEPATH);
    EXPECT_TRUE(rows[0]->bWizard);
    EXPECT_EQ(rows[0]->strData, "cals/work.ics");
    EXPECT_EQ(rows[1]->name, "Monitor changes");
    EXPECT_EQ(rows[1]->type, SETTING_TYPE_BOOL);
    EXPECT_FALSE(rows[1]->bWizard);
    EXPECT_TRUE(rows[1]->bData);
    EXPECT_EQ(handler.GetSuggestedName(), "work");
    EXPECT_EQ(handler.GetBackupFile(), "cals/work.ics");
    // The configuration object is shared, and its current path is part of its state. The handler
    // has to go back to the root after reading and writing, or relative keys used elsewhere would
    // end up in its group.
    EXPECT_EQ(config.GetPath(), "");

    rows[0]->strData = "/x/other.ics";
    rows[1]->bData = false;
    // The edited rows go back into the configuration at once, under the group made from the type
    // and the calendar's name.
    handler.SetSettings(rows);
    EXPECT_EQ(config.Read("/iCalendar Format/Cal/Filename", ""), "/x/other.ics");
    EXPECT_FALSE(config.ReadBool("/iCalendar Format/Cal/Monitor", true));
    EXPECT_EQ(config.GetPath(), "");

    std::unique_ptr<CCalendarHandler> copy(handler.Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSettings(false)[0]->strData, "/x/other.ics");

    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    handler.UpdateXCalName(calendar);
    // Called twice on purpose: the second call has to replace the name, not add another.
    handler.UpdateXCalName(calendar);
    EXPECT_EQ(Count(Text(calendar), "X-WR-CALNAME:Cal\r\n"), 1u);
    icalcomponent_free(calendar);

    CiCalendarHandler wizard(&config, "Dummy", "iCalendar Format");
    wizard.SetTemporary(true);
    wizard.GetSettings(true)[0]->strData = "/wizard.ics";
    wizard.SetSettings(wizard.GetSettings(true));
    // A temporary handler, as used while a calendar is still being set up, must leave no entry
    // behind if the user gives up.
    EXPECT_FALSE(config.HasEntry("/iCalendar Format/Dummy/Filename"));
}

// ---- Threads --------------------------------------------------------------------------------

class iCalendarThreadsTest : public iCalendarSourceTest
{
protected:
    // The interval is set before a test makes a handler, so its monitor starts with the short one.
    // It is shared by all monitors, which is why the destructor has to set it back for the tests
    // that follow.
    iCalendarThreadsTest() { CMonitorThread::SetInterval(50); }
    ~iCalendarThreadsTest() override { CMonitorThread::SetInterval(1000); }

    // Returns the configuration a handler named "Work" reads its file and monitor switch from. The
    // handler gets a plain pointer, so the caller has to keep this object until the handler is
    // gone; the tests declare it first for that reason.
    std::unique_ptr<wxFileConfig> Config(const wxString& file, bool monitor)
    {
        auto config = std::make_unique<wxFileConfig>("", "", File("settings.ini"), "", wxCONFIG_USE_LOCAL_FILE);
        config->Write("/iCalendar Format/Work/Filename", file);
        config->Write("/iCalendar Format/Work/Monitor", monitor);
        config->SetPath("/");
        return config;
    }

    // Saves the file whole, as another program does through a new file renamed over the old: a
    // file written in place could be seen half written, empty first and full a moment later,
    // which are two changes.
    static bool SaveElsewhere(const wxString& path, const std::string& text)
    {
        // The new file lies in the same folder, so the rename stays within one file system and
        // replaces the old file in one step. If writing the new file fails, the old one is not
        // touched.
        return CTempDir::WriteFile(path + ".new", text) && wxRenameFile(path + ".new", path, true);
    }

};

TEST_F(iCalendarThreadsTest, MonitorReloadsOnOutsideChangesOnly)
{
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, std::string(c_Header) + "END:VCALENDAR\r\n"));
    auto config = Config(path, true);
    auto handler = std::make_unique<CiCalendarHandler>(config.get(), "Work", "iCalendar Format");
    handler->Initialize(nullptr);
    ASSERT_NE(handler->GetMonitorThread(), nullptr);
    // The outside change must wait until the monitor is running. Made earlier, it could become
    // part of the state the monitor starts from and would not be noticed as a change.
    ASSERT_TRUE(WaitUntil([&] { return m_Recorder.Logged("Monitoring file \"" + path + "\""); }));

    // Another program saves the file.
    ASSERT_TRUE(SaveElsewhere(path, std::string(c_Header) + Event("outside", "X") + "END:VCALENDAR\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return m_Recorder.Reloads().size() == 1; }));
    EXPECT_EQ(m_Recorder.Reloads()[0], "Work");
    EXPECT_TRUE(m_Recorder.Logged("Work: Noticed a change in file \"" + path + "\""));
    // Lasts several monitor intervals, enough for a second, unwanted reload to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(m_Recorder.Reloads().size(), 1u);

    // The source's own writes and removals.
    m_Recorder.Clear();
    CItems items({Event("own", "Mine")});
    handler->Write(items.array);
    // Waiting for the report keeps the write and the removal apart, so each changes the file on
    // its own and each could wrongly cause a reload.
    ASSERT_TRUE(WaitUntil([&] { return m_Recorder.WrittenReports().size() == 1; }));
    handler->Remove(items.array);
    ASSERT_TRUE(WaitUntil([&] { return m_Recorder.WrittenReports().size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(m_Recorder.Reloads().empty());
    EXPECT_TRUE(AllWritten(true, 2));

    // Deleted: nothing; created again: one reload.
    ASSERT_TRUE(wxRemoveFile(path));
    // A missing file is no reason to reload, as a reload would only find nothing to read. The
    // monitor keeps watching, and the file's return counts as a change.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(m_Recorder.Reloads().empty());
    ASSERT_TRUE(SaveElsewhere(path, std::string(c_Header) + "END:VCALENDAR\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return m_Recorder.Reloads().size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_Recorder.Reloads().size(), 1u);

    handler.reset();
    EXPECT_TRUE(m_Recorder.Logged("Stopped monitoring file"));
}

TEST_F(iCalendarThreadsTest, QueuedWriteIsNotLostAtExit)
{
    // The program's clock stands still, so the loop never starts a pass: only the end of the
    // thread can write the item.
    CTestClock clock;
    const wxString path = File("cal.ics");
    auto config = Config(path, false);
    auto handler = std::make_unique<CiCalendarHandler>(config.get(), "Work", "iCalendar Format");
    handler->Initialize(nullptr);
    EXPECT_EQ(handler->GetMonitorThread(), nullptr);
    CItems items({Event("last", "Written at exit")});
    handler->Write(items.array);
    handler->Read();   // a read queued behind it is dropped at exit
    // Destroying the handler ends its thread, which must first carry out the queued write. The
    // file did not exist before, so the check below can only hold if that happened.
    handler.reset();
    EXPECT_NE(CTempDir::ReadFile(path).find("UID:last"), std::string::npos);
    EXPECT_TRUE(AllWritten(true, 1));
    EXPECT_TRUE(m_Recorder.AddedComponents().empty());
}

// A full disk (here: a file size limit below the new file's size) loses no quick add: the
// user and the editor are told once however often the loop tries again, the change stays
// queued, and it is written as soon as the disk takes it; then the trouble is over.
TEST_F(iCalendarThreadsTest, WriteOnAFullDiskIsToldOnceAndKeptUntilItWorks)
{
    CTestClock clock;
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, std::string(c_Header) + "END:VCALENDAR\r\n"));
    auto config = Config(path, false);
    auto handler = std::make_unique<CiCalendarHandler>(config.get(), "Work", "iCalendar Format");
    handler->Initialize(nullptr);
    ASSERT_NE(handler->GetThread(), nullptr);
    // Moves the program's clock on by 1000 ms per step and wakes the thread, so that waiting times
    // between attempts pass quickly. At most 3000 steps cover 50 minutes of program time in a few
    // seconds; the last call of done gives the answer even when the steps run out.
    auto drive = [&](const std::function<bool()>& done) {
        for (int step = 0; step < 3000 && !done(); ++step)
        {
            clock.AdvanceMillis(1000);
            handler->GetThread()->Wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    const wxString kept = "The change could not be written to the file; it is kept and written again later.";
    typedef std::vector<std::pair<bool, wxString>> Told;
    auto told = [&] {
        Told reports;
        for (const auto& report : m_Recorder.WrittenReports())
            reports.emplace_back(report.success, report.id);
        return reports;
    };

    // Writes past the limit fail with EFBIG, as they fail with ENOSPC on a full disk.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write return an error that the code under test can handle.
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = old;
    // The calendar header alone is longer than 64 bytes, so no working copy can be completed. Only
    // the soft limit is lowered, which allows it to be raised again without special rights.
    full.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    CItems items({Event("quick", "Quick add")});
    handler->Write(items.array);
    // The outcome is kept and checked later. The limit holds for the whole process, so it has to
    // be lifted before any check may end the test.
    const bool triedThrice = drive([&] { return m_Recorder.CountLogged(kept) >= 3; });
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(triedThrice);

    // At least three attempts have failed by now, yet there is one report and one message:
    // repeated failures go to the log only.
    EXPECT_EQ(told(), (Told{{false, "quick"}}));
    EXPECT_TRUE(handler->HasOperation(true, ASYNC_OPERATION_TYPE_WRITE));
    EXPECT_EQ(CTempDir::ReadFile(path).find("UID:quick"), std::string::npos);
    ASSERT_EQ(m_Recorder.Messages().size(), 1u);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.StartsWith("Write error!\n"));
    EXPECT_EQ(m_Recorder.Problems()[0].kind, CALENDAR_PROBLEM_WRITE);

    // Room on the disk again.
    ASSERT_TRUE(drive([&] { return m_Recorder.WrittenReports().back().success; }));
    // The full history is one failure and one success for the same item. The success has to be
    // reported even though the failure came first, or the item would look unsaved for good.
    EXPECT_EQ(told(), (Told{{false, "quick"}, {true, "quick"}}));
    EXPECT_NE(CTempDir::ReadFile(path).find("UID:quick"), std::string::npos);
    EXPECT_FALSE(handler->HasOperation(true, ASYNC_OPERATION_TYPE_WRITE));
    EXPECT_EQ(m_Recorder.Problems().back().cleared, CALENDAR_PROBLEM_WRITE);
    EXPECT_EQ(m_Recorder.Messages().size(), 1u);
    handler.reset();
}

TEST_F(iCalendarThreadsTest, ReadThroughTheThreadAndDisable)
{
    const wxString path = File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(path, std::string(c_Header) + Event("r1", "One") + "END:VCALENDAR\r\n"));
    auto config = Config(path, true);
    CiCalendarHandler handler(config.get(), "Work", "iCalendar Format");
    handler.Initialize(nullptr);
    handler.Read();
    ASSERT_TRUE(WaitUntil([&] { return m_Recorder.AddedComponents().size() == 1; }));
    EXPECT_EQ(m_Recorder.AddedComponents()[0].uid, "r1");
    // The item reaches the recorder before the status goes back to 0, so the test waits for that
    // as well. Otherwise the late status could be recorded after the clear below and spoil the
    // count.
    ASSERT_TRUE(WaitUntil([&] {
        const auto statuses = m_Recorder.TrayStatuses();
        return statuses.size() >= 2 && statuses.back().status == 0;
    }));
    EXPECT_EQ(m_Recorder.TrayStatuses()[0].status, 2);

    m_Recorder.Clear();
    // Stops the threads before it returns, so the monitor can be checked right away without
    // waiting.
    handler.SetEnabled(false);
    EXPECT_EQ(handler.GetMonitorThread(), nullptr);
    ASSERT_EQ(m_Recorder.TrayStatuses().size(), 1u);
    EXPECT_EQ(m_Recorder.TrayStatuses()[0].status, 0);
    // Switched on again later only the monitor comes back.
    handler.SetEnabled(true);
    EXPECT_NE(handler.GetMonitorThread(), nullptr);
}

// The handler was never initialized and has no configuration, so there is no thread to stop.
// Switching it off must cope with that and still post the status.
TEST_F(iCalendarThreadsTest, DisablingACalendarWithoutThreadsOnlyPostsTrayStatus)
{
    CiCalendarHandler handler(nullptr, "Idle", "iCalendar Format");
    handler.SetEnabled(false);
    ASSERT_EQ(m_Recorder.TrayStatuses().size(), 1u);
    EXPECT_EQ(m_Recorder.TrayStatuses()[0].status, 0);
    EXPECT_EQ(m_Recorder.TrayStatuses()[0].calendar, "Idle");
}

// ---- A calendar as other programs write it --------------------------------------------------

TEST_F(iCalendarSourceTest, RealWorldFileReadsWholeAndKeepsItsBytesOnWrite)
{
    const std::string original = CTempDir::ReadFile(TOSKAVELIN_TEST_DATA "/icalendar/realworld.ics");
    ASSERT_FALSE(original.empty());
    const wxString path = File("realworld.ics");
    // The test works on a copy, so the data file stays the same for later runs.
    ASSERT_TRUE(CTempDir::WriteFile(path, original));
    ASSERT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), 0u);

    const auto added = m_Recorder.AddedComponents();
    // Five events and three tasks, as the log line below has to say. The moved occurrence at index
    // 2 is the last item of its calendar, so the first calendar gives three of the eight.
    ASSERT_EQ(added.size(), 8u);
    // The moved stand-up comes after every item of its calendar.
    EXPECT_EQ(added[2].uid, "weekly-standup@example.com");
    EXPECT_NE(added[2].ical.find("RECURRENCE-ID"), std::string::npos);
    EXPECT_NE(Unfold(added[1].ical).find("Suunnittelup\xC3\xA4iv\xC3\xA4"), std::string::npos);
    EXPECT_NE(Unfold(added[1].ical).find("P\xC3\xA4ivi brings the slides."), std::string::npos);
    EXPECT_EQ(added[7].uid, "release-tests@example.com");
    EXPECT_EQ(m_Recorder.TimeZones(), (std::vector<wxString>{"Europe/Helsinki", "America/New_York"}));
    EXPECT_TRUE(m_Recorder.Logged("Read 5 VEVENTs and 3 VTODOs from file"));

    CItems items({Event("added@toskavelin", "Added")});
    ASSERT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), 0u);
    std::string expected = original;
    const std::string oldName = "X-WR-CALNAME:Ty\xC3\xB6\r\n";
    // An existing calendar name is replaced where it stands, not joined by a second one.
    expected.replace(expected.find(oldName), oldName.size(), "X-WR-CALNAME:Work\r\n");
    // The search finds the first END:VCALENDAR, so the new item is expected at the end of the
    // first calendar. Together with the name these are the only bytes that may differ from the
    // original.
    expected.insert(expected.find("END:VCALENDAR\r\n"), Text(items.array[0]));
    EXPECT_EQ(CTempDir::ReadFile(path), expected);
}

TEST_F(iCalendarSourceTest, WorkingCopyNeverWritesThroughALink)
{
    const wxString path = File("cal.ics");
    const wxString elsewhere = File("elsewhere.txt");
    ASSERT_TRUE(CTempDir::WriteFile(elsewhere, "keep"));
    // A link lies where the working copy will go. Opened by name for writing, it would lead to the
    // other file and overwrite it, so the link itself has to be removed first.
    ASSERT_EQ(::symlink(elsewhere.fn_str(), (path + "-bak").fn_str()), 0);
    Write(path, {Event("a", "A")});
    EXPECT_EQ(CTempDir::ReadFile(elsewhere), "keep");
    EXPECT_NE(CTempDir::ReadFile(path).find("UID:a"), std::string::npos);
    // The flags make the check look at the link and not at what it points to, so a link left
    // behind would be noticed.
    EXPECT_FALSE(wxFileName::Exists(path + "-bak", wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_TRUE(AllWritten(true, 1));
}

TEST_F(iCalendarSourceTest, ChangeByAnotherProgramDuringAWriteIsKept)
{
    const wxString path = File("cal.ics");
    const std::string head = std::string(c_Header);
    ASSERT_TRUE(CTempDir::WriteFile(path, head + Event("mine", "Old") + "END:VCALENDAR\r\n"));
    int calls = 0;
    // The hook runs when the new content is ready but has not yet replaced the calendar, the
    // moment in which another program's save would otherwise be lost.
    CiCalendarThread::SetBeforeReplaceHook([&] {
        // Another program saves the file once, while our change is being made.
        if (++calls == 1)
        {
            ASSERT_TRUE(CTempDir::WriteFile(path, head + Event("mine", "Old") + Event("theirs", "Outside") + "END:VCALENDAR\r\n"));
        }
    });
    CItems items({Event("mine", "New")});
    const uint32_t result = Thread(path)->WriteItems(items.array, nullptr, false);
    // The hook is kept in static state and refers to local variables of this test. It is removed
    // before the first check that may end the test, so that no later write can call it.
    CiCalendarThread::SetBeforeReplaceHook({});
    ASSERT_EQ(result, 0u);
    // The first attempt finds that the file has changed and is thrown away. The change is made
    // again on the new content, which brings the second call, and this time nothing interferes.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(CTempDir::ReadFile(path), head + Text(items.array[0]) + Event("theirs", "Outside") + "END:VCALENDAR\r\n");
    // The file now holds "theirs", which the store has not seen, so the calendar has to be read
    // again.
    EXPECT_EQ(m_Recorder.Reloads(), std::vector<wxString>{"Work"});
    EXPECT_FALSE(wxFileName::Exists(path + "-bak"));
    EXPECT_TRUE(AllWritten(true, 1));
}

TEST_F(iCalendarThreadsTest, LocalWritesDoNotWaitForTheTransferLock)
{
    const wxString path = File("cal.ics");
    auto config = Config(path, false);
    CiCalendarHandler handler(config.get(), "Work", "iCalendar Format");
    handler.Initialize(nullptr);
    // A network source is in the middle of a long transfer.
    wxCriticalSectionLocker transfer(CThreadHelper::c_AccessCriticalSection);
    CItems items({Event("local", "Not held up")});
    handler.Write(items.array);
    EXPECT_TRUE(WaitUntil([&] { return m_Recorder.WrittenReports().size() == 1; }));
    EXPECT_NE(CTempDir::ReadFile(path).find("UID:local"), std::string::npos);
}

// Opening a pipe for reading normally waits until some program opens it for writing, which would
// never happen here. The source has to look at the kind of file first, and a test that does not
// end would show that it did not.
TEST_F(iCalendarSourceTest, AFifoNamedAsTheCalendarNeverHangsTheThread)
{
    const wxString path = File("pipe.ics");
    ASSERT_EQ(::mkfifo(path.fn_str(), 0600), 0);
    EXPECT_EQ(Thread(path)->ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_FAILED);
    CItems items({Event("a", "A")});
    // Kept for a later attempt, when a file may lie there.
    EXPECT_EQ(Thread(path)->WriteItems(items.array, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_EQ(Thread(path)->RemoveItems(items.array), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_TRUE(AllWritten(false, 2));
    struct stat st;
    ASSERT_EQ(::lstat(path.fn_str(), &st), 0);
    // The pipe must not be replaced by a calendar file either; something else may be using it.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(iCalendarSourceTest, TheTableOfSourceTypesMakesThisHandlerForItsType)
{
    CPluginManager table;
    ASSERT_TRUE(table.RescanPlugins());
    // Ties the type's name to the function that makes its handlers. The table then needs only the
    // two names to build a calendar's handler, and the caller owns the result.
    table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
    std::unique_ptr<CCalendarHandler> handler(table.CreateCalendarHandler("iCalendar Format", "Home"));
    ASSERT_NE(dynamic_cast<CiCalendarHandler*>(handler.get()), nullptr);
    EXPECT_EQ(handler->GetName(), "Home");
    EXPECT_EQ(handler->GetPlugin(), "iCalendar Format");
    EXPECT_TRUE(handler->GetOfflineCopy().empty());
}

// Toodledo tasks to VTODOs and back: every field of a task element read as its rule says, the
// "tasks" text of new and changed tasks, each VTODO read back from what it writes (as the fake
// service stores and returns it), repeat texts both ways, and timestamps across clock changes
// and under several local time zones.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGoogle.h"
#include "FakeToodledo.h"
#include "LogCapture.h"
#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"
#include "Plugins/ToodledoPlugin/ToodledoConvert.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"
#include "ToodledoTestKit.h"

namespace
{
// The component's properties as iCalendar lines, unfolded, those of its alarms prefixed by
// "VALARM/"; sorted.
std::vector<std::string> Lines(icalcomponent* component)
{
    // A null component gives an empty list, so a conversion that returned nothing shows up as a
    // failed comparison against the expected lines and not as a crash.
    std::vector<std::string> lines;
    if (!component)
        return lines;
    // Used once for the component itself and once for each alarm, so an alarm's ACTION or TRIGGER
    // can't be mistaken for a property of the task.
    const auto add = [&lines](icalcomponent* from, const std::string& prefix) {
        for (icalproperty* p = icalcomponent_get_first_property(from, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(from, ICAL_ANY_PROPERTY))
        {
            // The library returns a line ending in CR LF, with long content folded by CR LF and a
            // space. Both must go before lines can be compared with plain literals.
            std::string line = icalproperty_as_ical_string(p);
            std::string unfolded;
            for (size_t i = 0; i < line.size(); ++i)
            {
                // The fold is tested before the bare line end because it starts with the same two
                // characters; the other way round its space would stay in the text. Adding 2 here
                // and 1 in the loop header skips all three characters.
                if (line.compare(i, 3, "\r\n ") == 0)
                    i += 2;
                else if (line.compare(i, 2, "\r\n") == 0)
                    ++i;
                else
                    unfolded += line[i];
            }
            lines.push_back(prefix + unfolded);
        }
    };
    add(component, "");
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
        add(alarm, "VALARM/");
    // Property order carries no meaning in iCalendar, so sorting leaves only missing, extra or
    // changed lines to make two components differ. Duplicates stay and count.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every line of the body must end in CR LF, the last one too, since END:VTODO is appended
// directly. The caller owns the result and frees it; callers check for null where the text might
// not parse.
icalcomponent* Vtodo(const std::string& body)
{
    return icalcomponent_new_from_string(("BEGIN:VTODO\r\n" + body + "END:VTODO\r\n").c_str());
}

// The task as the service keeps it after an add or edit of the text: decoded once as a query
// value is, then its one JSON object; the id given to a new one.
CFakeToodledo::Fields Stored(const wxString& text, const std::string& newId = "5")
{
    std::vector<CFakeToodledo::Fields> tasks;
    // The text is decoded exactly once before parsing. A value encoded too little or twice would
    // therefore arrive changed, or break the JSON, and fail here or in the later comparison.
    EXPECT_TRUE(CFakeToodledo::ParseTasks(CFakeGoogle::Decode(std::string(text.utf8_str())), tasks)) << text;
    // EXPECT_TRUE doesn't stop the function, so tasks may be empty at this point; the size check
    // keeps tasks[0] valid. An empty field map then makes the caller's comparison fail.
    if (tasks.size() != 1)
        return {};
    CFakeToodledo::Fields task = tasks[0];
    // An edited task keeps the id it was sent with. Only a text without one gets newId, as a
    // service numbers an added task.
    if (!task.count("id"))
        task["id"] = newId;
    return task;
}

// ---- A task element to a VTODO --------------------------------------------------------------

struct ReadCase
{
    const char* name;
    // Element order matters in these texts: several rows hold the same elements swapped to show
    // whether the result depends on it.
    const char* fields;        // the task element's content
    // The UID line is left out of the rows because the test adds it for all of them. The rows
    // needn't be sorted by hand either.
    std::vector<std::string> expected;   // every line there (sorted)
};

class ToodledoReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// Some elements act on what came before. A duetime replaces the duedate's value in either order,
// but the last start element decides the kind of both dates: duetime 1709287200 followed by
// startdate 1709251200 leaves two plain days, while duedate 1709294400 followed by starttime
// 1709287200 leaves 12:00 and 10:00 as times. Completion wins over status in either order, and a
// reminder without a due date gives no alarm. Tags are split at commas with empty pieces dropped
// and a leading space kept.
TEST_P(ToodledoReadTest, EachElementGivesItsProperties)
{
    // Berlin is an hour ahead of UTC on the day used, so a stamp wrongly shifted to local time
    // would show 11:00 where 10:00 is expected.
    CPinnedZone zone("Europe/Berlin");
    const ReadCase& row = GetParam();
    icalcomponent* task = ToodledoTask(std::string("<id>12</id>") + row.fields);
    ASSERT_NE(task, nullptr);
    // The row is shared test data and const, so the UID is added to a copy, which is then sorted
    // to match the order Lines returns.
    std::vector<std::string> expected = row.expected;
    expected.push_back("UID:TOODLEDO-12");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Lines(task), expected);
    icalcomponent_free(task);
}

// 1709287200 is 2024-03-01 10:00:00 UTC, 1709294400 12:00 that day, 1709251200 its midnight.
INSTANTIATE_TEST_SUITE_P(
    Elements, ToodledoReadTest,
    ::testing::Values(
        ReadCase{"Texts", "<title>Milk &amp; eggs</title><note>one\ntwo, \"3\"</note><modified>1709287200</modified>",
                 {"SUMMARY:Milk & eggs", "DESCRIPTION:one\\ntwo\\, \"3\"", "LAST-MODIFIED:20240301T100000Z"}},
        ReadCase{"DueDateOnly", "<duedate>1709294400</duedate><duetime>0</duetime>", {"DUE;VALUE=DATE:20240301"}},
        ReadCase{"DueTimeBeforeDate", "<duetime>1709287200</duetime><duedate>1709294400</duedate>",
                 {"DUE:20240301T100000"}},
        ReadCase{"DueTimeAfterDate", "<duedate>1709294400</duedate><duetime>1709287200</duetime>",
                 {"DUE:20240301T100000"}},
        ReadCase{"NoDue", "<duedate>0</duedate><duetime>0</duetime>", {}},
        ReadCase{"StartDateLastMakesBothDays", "<duetime>1709287200</duetime><startdate>1709251200</startdate>",
                 {"DUE;VALUE=DATE:20240301", "DTSTART;VALUE=DATE:20240301"}},
        ReadCase{"StartTimeLastMakesBothTimes", "<duedate>1709294400</duedate><starttime>1709287200</starttime>",
                 {"DUE:20240301T120000", "DTSTART:20240301T100000"}},
        ReadCase{"ReminderBeforeDue", "<remind>30</remind><duedate>1709294400</duedate>",
                 {"DUE;VALUE=DATE:20240301", "VALARM/ACTION:AUDIO", "VALARM/TRIGGER:-PT30M"}},
        ReadCase{"ReminderWithoutDue", "<remind>30</remind>", {}},
        ReadCase{"NoReminder", "<remind>0</remind><duedate>1709294400</duedate>", {"DUE;VALUE=DATE:20240301"}},
        ReadCase{"Tags", "<tag>home, work,,x</tag>", {"CATEGORIES: work", "CATEGORIES:home", "CATEGORIES:x"}},
        ReadCase{"ParentAndOrder", "<parent>77</parent><order>5</order>",
                 {"RELATED-TO:TOODLEDO-77", "X-TOSKAVELIN-TASK-POSITION:5"}},
        ReadCase{"NoParent", "<parent>0</parent>", {}},
        ReadCase{"Active", "<status>2</status>", {"STATUS:IN-PROCESS"}},
        ReadCase{"Planning", "<status>3</status>", {"STATUS:IN-PROCESS"}},
        ReadCase{"Someday", "<status>9</status>", {"STATUS:CANCELLED"}},
        ReadCase{"OtherStatus", "<status>1</status>", {}},
        ReadCase{"CompletedThenStatus", "<completed>1709287200</completed><status>2</status>",
                 {"COMPLETED:20240301T100000Z", "STATUS:COMPLETED"}},
        ReadCase{"StatusThenCompleted", "<status>2</status><completed>1709287200</completed>",
                 {"COMPLETED:20240301T100000Z", "STATUS:COMPLETED"}},
        ReadCase{"NotCompleted", "<completed>0</completed>", {}},
        ReadCase{"Top", "<priority>3</priority>", {"PRIORITY:1"}},
        ReadCase{"High", "<priority>2</priority>", {"PRIORITY:1"}},
        ReadCase{"Medium", "<priority>1</priority>", {"PRIORITY:5"}},
        ReadCase{"Low", "<priority>0</priority>", {"PRIORITY:9"}},
        ReadCase{"Negative", "<priority>-1</priority>", {"PRIORITY:0"}},
        ReadCase{"EmptyPriority", "<priority></priority>", {"PRIORITY:0"}},
        ReadCase{"MetaWithSemicolons", "<meta>ACK=20240301T100000Z;POS=3</meta>",
                 {"X-TOSKAVELIN-LASTALARMACK:20240301T100000Z", "X-TOSKAVELIN-TASK-POSITION:3"}},
        ReadCase{"MetaWithBars", "<meta>ACK=20240301T100000Z|POS=3</meta>",
                 {"X-TOSKAVELIN-LASTALARMACK:20240301T100000Z", "X-TOSKAVELIN-TASK-POSITION:3"}},
        ReadCase{"MetaPieceWithTwoEquals", "<meta>ACK=a=b|POS=3|X=1</meta>", {"X-TOSKAVELIN-TASK-POSITION:3"}},
        ReadCase{"Repeat", "<repeat>Every 2 weeks</repeat>", {"RRULE:FREQ=WEEKLY;INTERVAL=2"}},
        ReadCase{"SameFolder", "<folder>5</folder>", {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The second argument is the folder wanted. Folder 6 is refused when 5 is asked for, but accepted
// when the argument is empty, so an empty folder means no filtering. A missing id gives null
// whatever the folder.
TEST(ToodledoRead, TasksOfOtherFoldersAndWithoutIdGiveNothing)
{
    CLogCapture capture(0x1F);
    // The recorder has to exist before the conversions run, because the log lines they produce are
    // read from it afterwards.
    CSourceApiRecorder recorder;
    CTestHandler handler("Chores", "Toodledo");
    EXPECT_EQ(ToodledoTask("<id>1</id><title>Bread</title><folder>6</folder>", "5", &handler), nullptr);
    EXPECT_EQ(ToodledoTask("<title>Bread</title>", "", &handler), nullptr);
    icalcomponent* any = ToodledoTask("<id>1</id><folder>6</folder>", "", &handler);
    EXPECT_NE(any, nullptr);
    icalcomponent_free(any);
    std::vector<std::string> logged;
    for (const auto& line : recorder.LogLines())
        logged.push_back(std::to_string(line.level) + " " + std::string(line.text.utf8_str()));
    // The list is compared whole, so it also shows that the accepted third task logs nothing. A
    // foreign folder is reported at level 16 with the task's title, a missing id at level 1.
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "16 Chores: Ignored the task \"Bread\" because it belongs to a different folder.",
                          "1 Chores: Parsing of the task failed."}));
}

// ---- A VTODO to the "tasks" text ------------------------------------------------------------

struct WriteCase
{
    const char* name;
    const char* vtodo;
    // When empty, no folder field is written at all.
    const char* folder;
    // The value the conversion must report, not one it is given.
    bool isNew;
    // Colons and commas of the JSON structure are percent-encoded while quotes, braces and
    // brackets stay plain. Within values a space becomes %20, but the comma between tags and the
    // bar in meta stay as they are.
    const char* text;
};

class ToodledoWriteTest : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(ToodledoWriteTest, TheTasksTextHoldsTheFieldsInOrder)
{
    CPinnedZone zone("Europe/Berlin");
    const WriteCase& row = GetParam();
    icalcomponent* task = Vtodo(row.vtodo);
    ASSERT_NE(task, nullptr);
    // Starts as the opposite of the expected value, so the check below passes only if the
    // conversion really sets it, for new and for changed tasks alike.
    bool isNew = !row.isNew;
    // This call also writes isNew, so it must come before the check of that flag.
    EXPECT_EQ(std::string(CToodledoConvert::ToToodledoTask(task, nullptr, isNew, row.folder).utf8_str()), row.text);
    EXPECT_EQ(isNew, row.isNew);
    icalcomponent_free(task);
}

// In "Changed", DUE 10:00 gives 1709287200 for both duedate and duetime, a DTSTART of 29 February
// gives that day's midnight, 1709164800, and -PT45M gives 45. A UID or parent counts only when
// digits alone follow the prefix: "TOODLEDO-12&tasks=x" yields a new task with no id, and the odd
// RELATED-TO is dropped. No alarm writes remind as 0, but an alarm without a trigger leaves remind
// out. Priority is written only when the VTODO has one.
INSTANTIATE_TEST_SUITE_P(
    Tasks, ToodledoWriteTest,
    ::testing::Values(
        WriteCase{"New", "UID:local-1\r\nSUMMARY:Milk\r\n", "", true,
                  R"([{"title"%3A"Milk"%2C"tag"%3A""%2C"duedatemod"%3A"0"%2C"note"%3A""%2C"remind"%3A"0"%2C"status"%3A"0"}])"},
        WriteCase{"Changed",
                  "UID:TOODLEDO-42\r\nSUMMARY:Rye bread\r\nCATEGORIES:x\r\nCATEGORIES:big job\r\n"
                  "DUE:20240301T100000\r\nDTSTART;VALUE=DATE:20240229\r\nDESCRIPTION:a\\nb\r\n"
                  "RELATED-TO:TOODLEDO-7\r\nX-TOSKAVELIN-LASTALARMACK:20240301T090000Z\r\n"
                  "X-TOSKAVELIN-TASK-POSITION:3\r\nSTATUS:COMPLETED\r\nCOMPLETED:20240301T120000Z\r\nPRIORITY:1\r\n"
                  "RRULE:FREQ=DAILY\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT45M\r\nEND:VALARM\r\n",
                  "9", false,
                  R"([{"id"%3A"42"%2C"title"%3A"Rye%20bread"%2C"tag"%3A"x,big%20job"%2C"duedatemod"%3A"0"%2C)"
                  R"("duedate"%3A"1709287200"%2C"duetime"%3A"1709287200"%2C"startdate"%3A"1709164800"%2C)"
                  R"("note"%3A"a\nb"%2C"remind"%3A"45"%2C"parent"%3A"7"%2C"meta"%3A"ACK=20240301T090000Z|POS=3"%2C)"
                  R"("status"%3A"2"%2C"completed"%3A"1709294400"%2C"priority"%3A"2"%2C"folder"%3A"9"%2C)"
                  R"("repeat"%3A"Daily"%2C"repeatfrom"%3A"0"}])"},
        WriteCase{"UidThatIsNoId", "UID:TOODLEDO-12&tasks=x\r\nSUMMARY:A\r\nRELATED-TO:TOODLEDO-\"]\r\n", "", true,
                  R"([{"title"%3A"A"%2C"tag"%3A""%2C"duedatemod"%3A"0"%2C"note"%3A""%2C"remind"%3A"0"%2C"status"%3A"0"}])"},
        WriteCase{"AlarmWithoutTrigger",
                  "UID:TOODLEDO-1\r\nSTATUS:CANCELLED\r\nPRIORITY:9\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nEND:VALARM\r\n", "",
                  false,
                  R"([{"id"%3A"1"%2C"title"%3A""%2C"tag"%3A""%2C"duedatemod"%3A"0"%2C"note"%3A""%2C"status"%3A"9"%2C)"
                  R"("priority"%3A"0"}])"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Each VTODO comes back from the service as it went: every field read back from what it writes,
// with hostile texts, and timed due and start times kept under every local zone.
TEST(ToodledoRoundTrip, EachTaskReadsBackAsItWasWritten)
{
    // The UIDs all end in 5, so each task counts as changed and returns under the same UID. A task
    // added here needs a DUE if it has an RRULE, and a rule whose text reads back in full:
    // FREQ=WEEKLY;BYDAY=MO would return as plain weekly and fail.
    std::vector<std::string> tasks = {
        "UID:TOODLEDO-5\r\nSUMMARY:Buy \"milk\" & eggs\\, 100% [now] = {ok}\\; a+b #1 / c:d? @e! (f) 'g' *h* $i\r\n"
        "CATEGORIES:home\r\nCATEGORIES:big job\r\nCATEGORIES:a&b=c\r\nDESCRIPTION:first\\nsecond\\, with \\\\ back\\\\\\\\slash\r\n",
        "UID:TOODLEDO-5\r\nSUMMARY:Call\r\nDUE:20240331T023000\r\nDTSTART:20240331T013000\r\nSTATUS:IN-PROCESS\r\n"
        "PRIORITY:1\r\nRELATED-TO:TOODLEDO-4\r\nX-TOSKAVELIN-LASTALARMACK:20240301T090000Z\r\n"
        "X-TOSKAVELIN-TASK-POSITION:7\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n"
        "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT1H30M\r\nEND:VALARM\r\n",
        "UID:TOODLEDO-5\r\nSUMMARY:Rent\r\nDUE;VALUE=DATE:20241027\r\nDTSTART;VALUE=DATE:20241001\r\nSTATUS:CANCELLED\r\n"
        "PRIORITY:9\r\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\r\n",
        "UID:TOODLEDO-5\r\nSUMMARY:Filed\r\nDUE:20241027T023000\r\nSTATUS:COMPLETED\r\nCOMPLETED:20241027T013000Z\r\n"
        "PRIORITY:0\r\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1\r\n",
        "UID:TOODLEDO-5\r\nSUMMARY:Pay\r\nDUE;VALUE=DATE:20240131\r\nPRIORITY:5\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\r\n",
        "UID:TOODLEDO-5\r\nSUMMARY:Run\r\nDUE;VALUE=DATE:20240131\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\n",
    };
    // The due times include 02:30 on 31 March, which Berlin's clock skips, and 02:30 on 27
    // October, which it shows twice. They survive only because floating times are converted by
    // their fields, without the local zone. Kolkata and Chatham add offsets that aren't whole
    // hours.
    for (const char* zoneName : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"})
    {
        // Pinned before either conversion and held until all tasks are done, so writing and
        // reading happen under the same zone.
        CPinnedZone zone(zoneName);
        // In the first task's replacement description the literal is split after \x01, because the
        // f of "four" is a hex digit and would otherwise be taken into the escape.
        for (const std::string& text : tasks)
        {
            icalcomponent* original = Vtodo(text);
            ASSERT_NE(original, nullptr) << text;
            // Texts with every control character, as an editor may leave them.
            if (text.find("SUMMARY:Buy") != std::string::npos)
                icalcomponent_set_description(original, "one\r\ntwo\tthree\x01" "four\\\"five\"\x7f");
            // Starts true and must come back false, since the UID carries an id the service
            // already knows.
            bool isNew = true;
            const CFakeToodledo::Fields stored =
                Stored(CToodledoConvert::ToToodledoTask(original, nullptr, isNew, wxString()));
            EXPECT_FALSE(isNew);
            const std::string xml = CFakeToodledo::TaskXml(stored);
            // Cuts off the surrounding <task> with its 6 characters and </task> with its 7, 13 in
            // all, because ToodledoTask takes only the element's content.
            icalcomponent* back = ToodledoTask(xml.substr(6, xml.size() - 13));
            // Compares the whole sorted sets, so a property gained on the way, such as a default
            // STATUS or PRIORITY, fails just as a lost one does.
            EXPECT_EQ(Lines(back), Lines(original)) << zoneName << "\n" << text;
            if (back)
                icalcomponent_free(back);
            icalcomponent_free(original);
        }
    }
}

// ---- Timestamps ------------------------------------------------------------------------------

struct TimeCase
{
    const char* zone;
    // Begins with the colon or with a semicolon and parameter, as it is put directly after "DUE".
    const char* time;   // iCalendar text of a DUE's value, with its parameters
    // Seconds since 1970 for the local wall clock read as though it were UTC, so usually not the
    // true moment.
    long long stamp;
};

class ToodledoTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(ToodledoTimeTest, ATimeGoesAsItsLocalWallClock)
{
    const TimeCase& row = GetParam();
    CPinnedZone zone(row.zone);
    icalcomponent* task = Vtodo(std::string("UID:x\r\nDUE") + row.time + "\r\n");
    ASSERT_NE(task, nullptr);
    icalproperty* due = icalcomponent_get_first_property(task, ICAL_DUE_PROPERTY);
    icaltimetype time = icalproperty_get_due(due);
    // The parameter names a zone, but conversion needs the zone itself in the time value, so it is
    // looked up and set by hand. Times without TZID keep what the parser gave them: UTC for a
    // trailing Z, none for floating times and days.
    if (icalparameter* tzid = icalproperty_get_first_parameter(due, ICAL_TZID_PARAMETER))
        time.zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid));
    EXPECT_EQ(std::string(CToodledoConvert::FormatTime(time, nullptr).utf8_str()), std::to_string(row.stamp));
    icalcomponent_free(task);
}

// New York's spring change works the same way: 06:30 UTC is 01:30 on the clock, 1710034200, and
// 07:30 UTC is 03:30, 1710041400, two hours later on the stamp for one hour of real time. The row
// with TZID names that second moment as 08:30 in Berlin and must give the same stamp. The equal
// autumn stamps mean that a stamp can't always be turned back into one moment.
INSTANTIATE_TEST_SUITE_P(
    ClockChanges, ToodledoTimeTest,
    ::testing::Values(
        // 10:00 UTC where the clock is two hours ahead is kept as 12:00.
        TimeCase{"Europe/Berlin", ":20240701T100000Z", 1719835200},
        // Either side of the spring change in Berlin: 01:30 winter time, 03:30 summer time.
        TimeCase{"Europe/Berlin", ":20240331T003000Z", 1711848600},
        TimeCase{"Europe/Berlin", ":20240331T013000Z", 1711855800},
        // The autumn change: both moments are 02:30 on the clock.
        TimeCase{"Europe/Berlin", ":20241027T003000Z", 1729996200},
        TimeCase{"Europe/Berlin", ":20241027T013000Z", 1729996200},
        TimeCase{"America/New_York", ":20240310T063000Z", 1710034200},
        TimeCase{"America/New_York", ":20240310T073000Z", 1710041400},
        TimeCase{"America/New_York", ";TZID=Europe/Berlin:20240310T083000", 1710041400},
        // Floating times and days go as their own fields, whatever the zone (02:30 does not
        // happen on that day in Berlin).
        TimeCase{"Europe/Berlin", ":20240331T023000", 1711852200},
        TimeCase{"Pacific/Chatham", ":20240331T023000", 1711852200},
        TimeCase{"Europe/Berlin", ";VALUE=DATE:20240331", 1711843200},
        TimeCase{"Pacific/Chatham", ";VALUE=DATE:20240331", 1711843200}));

// Kolkata is five and a half hours ahead of UTC, so any use of the local zone would turn 10:00
// into 15:30.
TEST(ToodledoTime, ATimestampGivesItsUtcFieldsAsAFloatingTime)
{
    CPinnedZone zone("Asia/Kolkata");
    // Reading stops at the first character that isn't part of the number, and text without a
    // number counts as 0, the start of 1970. 1709251199 is one second before midnight, so as a
    // date it still belongs to 29 February.
    struct
    {
        const char* text;
        bool date;
        const char* expected;
    } rows[] = {{"1709287200", false, "20240301T100000"}, {"1709287200 and more", false, "20240301T100000"},
                {"1709287200", true, "20240301"},       {"abc", false, "19700101T000000"},
                {"1709251199", true, "20240229"}};
    for (const auto& row : rows)
    {
        const icaltimetype time = CToodledoConvert::ParseTime(row.text, row.date, nullptr);
        EXPECT_EQ(std::string(icaltime_as_ical_string(time)), row.expected) << row.text;
        // A result marked as UTC would be shifted to the local zone when written back, which would
        // break the round trip; it must carry neither the UTC mark nor a zone.
        EXPECT_FALSE(icaltime_is_utc(time));
        EXPECT_EQ(time.zone, nullptr);
    }
}

// ---- Repeat texts ------------------------------------------------------------------------------

std::string RuleOf(const wxString& repeat, CPluginHandler* handler = nullptr)
{
    icalcomponent* task = icalcomponent_new(ICAL_VTODO_COMPONENT);
    CToodledoConvert::CreateRecurrence(task, repeat, handler);
    std::string rules;
    // Collects every RRULE, not just the first, so a text that added two rules would give a joined
    // string and fail. No rule gives an empty string.
    for (icalproperty* p = icalcomponent_get_first_property(task, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(task, ICAL_RRULE_PROPERTY))
    {
        // The library's text function takes a pointer, so the rule needs a named copy. Its result
        // is copied into a std::string at once and outlives the component.
        struct icalrecurrencetype rule = icalproperty_get_rrule(p);
        rules += (rules.empty() ? "" : " ") + std::string(icalrecurrencetype_as_string(&rule));
    }
    icalcomponent_free(task);
    return rules;
}

// Passes the expected rule through the library's own parser and printer, so rows may be written in
// any part order and still match what RuleOf returns. Empty stays empty, the mark for no rule.
std::string Normal(const std::string& rule)
{
    if (rule.empty())
        return rule;
    struct icalrecurrencetype parsed = icalrecurrencetype_from_string(rule.c_str());
    return icalrecurrencetype_as_string(&parsed);
}

// Case doesn't matter, long and short day names both work, and words after a recognised day are
// ignored, as in "every monday at noon". The first or last weekday of a month becomes all five
// days with BYSETPOS picking one, while a named day carries its number itself, as in 2TU.
TEST(ToodledoRepeat, TextsGiveTheirRules)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Chores", "Toodledo");
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"Daily", "FREQ=DAILY"},
        {"weekly", "FREQ=WEEKLY"},
        {"Biweekly", "FREQ=WEEKLY;INTERVAL=2"},
        {"monthly", "FREQ=MONTHLY"},
        {"Bimonthly", "FREQ=MONTHLY;INTERVAL=2"},
        {"Quarterly", "FREQ=MONTHLY;INTERVAL=3"},
        {"Semiannually", "FREQ=MONTHLY;INTERVAL=6"},
        {"YEARLY", "FREQ=YEARLY"},
        {"Every Mon", "FREQ=WEEKLY;BYDAY=MO"},
        {"every monday at noon", "FREQ=WEEKLY;BYDAY=MO"},
        {"EVERY TUESDAY", "FREQ=WEEKLY;BYDAY=TU"},
        {"Every Mon, Wed", "FREQ=WEEKLY;BYDAY=MO,WE"},
        {"Every Sun, Sat", "FREQ=WEEKLY;BYDAY=SU,SA"},
        {"every weekend", "FREQ=WEEKLY;BYDAY=SU,SA"},
        {"every weekday", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"},
        {"Every 3 weeks", "FREQ=WEEKLY;INTERVAL=3"},
        {"every day", "FREQ=DAILY"},
        {"every 2 months", "FREQ=MONTHLY;INTERVAL=2"},
        {"every month", "FREQ=MONTHLY"},
        {"Every 4 years", "FREQ=YEARLY;INTERVAL=4"},
        {"every fortnight", ""},
        {"the 2nd tue", "FREQ=MONTHLY;BYDAY=2TU"},
        {"The last Friday", "FREQ=MONTHLY;BYDAY=-1FR"},
        {"On the last Fri of each month", "FREQ=MONTHLY;BYDAY=-1FR"},
        {"On the third Wed", "FREQ=MONTHLY;BYDAY=3WE"},
        {"On the first weekday of each month", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1"},
        {"On the last weekday of each month", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
        {"On the last day of each month", "FREQ=MONTHLY;BYMONTHDAY=-1"},
        {"the third", ""},
        {"sometimes", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RuleOf(row.first, &handler), Normal(row.second)) << row.first;
    std::vector<wxString> logged;
    for (const auto& line : recorder.LogLines())
        logged.push_back(line.text);
    // Exactly one line is expected although three texts give no rule: "every fortnight" and "the
    // third" start in a known way and are dropped silently, and only "sometimes" is reported as
    // unknown.
    EXPECT_EQ(logged, std::vector<wxString>{"Chores: Unknown repeat pattern: sometimes."});
}

TEST(ToodledoRepeat, RulesGiveTheirTextsAndTheTextsTheRulesBack)
{
    // False marks rules whose text says less than the rule, or that have no text.
    // FREQ=DAILY;INTERVAL=10;COUNT=3 becomes "Every 10 days" and loses its count; a single weekly
    // day becomes "Weekly" and loses the day; 1MO,TU,WE,TH,FR returns in the BYSETPOS form.
    const std::vector<std::tuple<const char*, const char*, bool>> rows = {
        // rule, text, whether the text reads back as the rule
        {"FREQ=YEARLY", "Yearly", true},
        {"FREQ=YEARLY;INTERVAL=3", "Every 3 years", true},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "On the last day of each month", true},
        {"FREQ=MONTHLY", "Monthly", true},
        {"FREQ=MONTHLY;INTERVAL=2", "Bimonthly", true},
        {"FREQ=MONTHLY;INTERVAL=3", "Quarterly", true},
        {"FREQ=MONTHLY;INTERVAL=6", "Semiannually", true},
        {"FREQ=MONTHLY;INTERVAL=4", "Every 4 months", true},
        {"FREQ=MONTHLY;BYDAY=-1SA", "On the last Sat of each month", true},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "On the first weekday of each month", true},
        {"FREQ=MONTHLY;BYDAY=1MO,TU,WE,TH,FR", "On the first weekday of each month", false},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "On the last weekday of each month", true},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2", "", false},
        {"FREQ=MONTHLY;BYDAY=4TH", "On the fourth Thu", true},
        {"FREQ=MONTHLY;BYDAY=TH", "", false},
        {"FREQ=WEEKLY;BYDAY=MO,WE", "Every Mon, Wed", true},
        {"FREQ=WEEKLY;BYDAY=MO", "Weekly", false},
        {"FREQ=WEEKLY", "Weekly", true},
        {"FREQ=WEEKLY;INTERVAL=2", "Biweekly", true},
        {"FREQ=WEEKLY;INTERVAL=5", "Every 5 weeks", true},
        {"FREQ=DAILY", "Daily", true},
        {"FREQ=DAILY;INTERVAL=10;COUNT=3", "Every 10 days", false},
        {"FREQ=HOURLY", "", false},
    };
    for (const auto& row : rows)
    {
        // The DUE line is needed for every row, because without one the conversion gives an empty
        // text.
        icalcomponent* task =
            Vtodo("UID:x\r\nDUE;VALUE=DATE:20240101\r\nRRULE:" + std::string(std::get<0>(row)) + "\r\n");
        ASSERT_NE(task, nullptr);
        const wxString text = CToodledoConvert::ConvertRecurrencyToRepeat(task);
        EXPECT_EQ(std::string(text.utf8_str()), std::get<1>(row)) << std::get<0>(row);
        // Only here is the text turned back into a rule, which ties the two directions together:
        // changing a wording on the writing side alone makes this fail.
        if (std::get<2>(row))
        {
            EXPECT_EQ(RuleOf(text), Normal(std::get<0>(row))) << std::get<0>(row);
        }
        icalcomponent_free(task);
    }
    // The same daily rule that gives "Daily" above gives nothing when the task has no due date.
    icalcomponent* noDue = Vtodo("UID:x\r\nRRULE:FREQ=DAILY\r\n");
    EXPECT_EQ(CToodledoConvert::ConvertRecurrencyToRepeat(noDue), wxString());
    icalcomponent_free(noDue);
}
}   // namespace

// The To Do converter on small fixtures: every field of a task read, written and read again,
// reminders kept as triggers through repeated round trips in zones with a clock change, and
// checklist items as sub-tasks and back.
#include <string>

#include <gtest/gtest.h>

#include "MicrosoftConvertKit.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoConvert.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"

namespace
{
// The converter is called through its class, without an object, so what a call depends on, such as
// the handler or the list's zone, is passed in each time.
typedef CMicrosoftToDoConvert Convert;

// The component's content lines, unfolded and joined by "\n", TZIDs as libical writes them.
std::string Lines(icalcomponent* component)
{
    // A null component turns into a text that holds none of the lines looked for, so a failed
    // second reading shows up as a failed comparison with "none" in its message.
    if (!component)
        return "none";
    std::string text = UnfoldedIcal(component);
    // The search resumes at the same position because each replacement shortens the text by one
    // character and leaves a bare "\n" there, which cannot match again.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

// Looks only at the first alarm and its first trigger. The value libical returns lies in its
// temporary memory, so it is copied into the returned string at once. A missing component, alarm
// or trigger gives "none".
std::string Trigger(icalcomponent* component)
{
    icalcomponent* alarm = component ? icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT) : nullptr;
    icalproperty* trigger = alarm ? icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY) : nullptr;
    return trigger ? icalproperty_get_value_as_string(trigger) : "none";
}

// The handler passed to the converter and the recorder asked for log lines come from the base
// fixture.
class MicrosoftToDoConvert : public CConvertFixture
{
protected:
    MicrosoftToDoConvert() : CConvertFixture("Tasks", "MicrosoftToDo") {}
};

// Each row goes from JSON to a VTODO, back to JSON and to a VTODO again, so the converter must
// also understand its own output and not just the service's form.
TEST_F(MicrosoftToDoConvert, EveryFieldReadWrittenAndReadAgain)
{
    const struct
    {
        // Pasted between the id and the closing brace, so a row holds comma-separated members
        // without outer braces.
        const char* members;   // of the task besides its "id", in the service's form
        // Found as a substring, so it may be only part of a line: the due rows give just the zone
        // and the time, and the categories row just the second category.
        const char* line;      // a content line of the VTODO read
        const char* member;    // the member written back
        // Null when only the member's presence is checked, as for the recurrence. Times are
        // expected in the list's zone: a completion at 09:30 UTC in December is written as 10:30
        // with +0100.
        const char* written;   // its compact JSON
    } cases[] = {
        {R"("title":"Buy milk")", "SUMMARY:Buy milk", "title", R"("Buy milk")"},
        {R"("body":{"contentType":"text","content":"Two litres"})", "DESCRIPTION:Two litres", "body",
         R"({"contentType":"text","content":"Two litres"})"},
        {R"("status":"notStarted")", "STATUS:NEEDS-ACTION", "status", R"("notStarted")"},
        {R"("status":"inProgress")", "STATUS:IN-PROCESS", "status", R"("inProgress")"},
        {R"("status":"completed","completedDateTime":{"dateTime":"2026-12-18T09:30:00.0000000","timeZone":"UTC"})",
         "COMPLETED:20261218T093000Z", "completedDateTime",
         R"({"dateTime":"2026-12-18T10:30:00+0100","timeZone":"Romance Standard Time"})"},
        {R"("importance":"high")", "PRIORITY:1", "importance", R"("high")"},
        {R"("importance":"normal")", "PRIORITY:5", "importance", R"("normal")"},
        {R"("importance":"low")", "PRIORITY:9", "importance", R"("low")"},
        {R"("categories":["Home","Shop"])", "CATEGORIES:Shop", "categories", R"(["Home","Shop"])"},
        // A due time is the list's wall clock, whatever zone the member names.
        {R"("dueDateTime":{"dateTime":"2026-12-20T00:00:00.0000000","timeZone":"UTC"})",
         "Europe/Rome:20261220T000000", "dueDateTime",
         R"({"dateTime":"2026-12-20T00:00:00+0100","timeZone":"Romance Standard Time"})"},
        {R"("dueDateTime":{"dateTime":"2027-07-01T00:00:00.0000000","timeZone":"UTC"})",
         "Europe/Rome:20270701T000000", "dueDateTime",
         R"({"dateTime":"2027-07-01T00:00:00+0200","timeZone":"Romance Standard Time"})"},
        // A reminder the evening before the due day is six hours before its start.
        {R"("dueDateTime":{"dateTime":"2026-12-20T00:00:00.0000000","timeZone":"UTC"},"isReminderOn":true,)"
         R"("reminderDateTime":{"dateTime":"2026-12-19T18:00:00.0000000","timeZone":"Romance Standard Time"})",
         "TRIGGER:-PT6H", "reminderDateTime",
         R"({"dateTime":"2026-12-19T18:00:00+0100","timeZone":"Romance Standard Time"})"},
        // The service may answer with the reminder in UTC.
        {R"("dueDateTime":{"dateTime":"2026-12-20T00:00:00.0000000","timeZone":"UTC"},"isReminderOn":true,)"
         R"("reminderDateTime":{"dateTime":"2026-12-20T08:00:00.0000000","timeZone":"UTC"})",
         "TRIGGER:PT9H", "reminderDateTime",
         R"({"dateTime":"2026-12-20T09:00:00+0100","timeZone":"Romance Standard Time"})"},
        {R"("extensions":[{"extensionName":"Net.Toskavelin","pos":"2000","location":"Shop","url":"https://x.example/a",)"
         R"("ack":"20261201T100000Z"}])",
         "X-TOSKAVELIN-TASK-POSITION:2000", "extensions",
         R"([{"@odata.type":"microsoft.graph.openTypeExtension","extensionName":"Net.Toskavelin",)"
         R"("ack":"20261201T100000Z","url":"https://x.example/a","location":"Shop","pos":"2000"}])"},
        {R"("dueDateTime":{"dateTime":"2026-12-20T00:00:00.0000000","timeZone":"UTC"},)"
         R"("recurrence":{"pattern":{"type":"daily","interval":2},"range":{"type":"noEnd","startDate":"2026-12-20"}})",
         "RRULE:FREQ=DAILY;INTERVAL=2", "recurrence", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.members);
        const CJSONValue task = Json(std::string(R"({"id":"T1",)") + c.members + "}");
        icalcomponent* read = Convert::ToIcalEventComponent(task, &m_Handler, c_Romance);
        ASSERT_NE(read, nullptr);
        EXPECT_NE(Lines(read).find(c.line), std::string::npos) << Lines(read);

        // The false says that the task is not new, which is what lets its id be written. The next
        // test passes true and gets no id.
        const CJSONValue written = Convert::ToMicrosoftToDoEventComponent(read, &m_Handler, false, c_Romance);
        EXPECT_EQ(written.StringMember("id"), "T1");
        // Stops the test here, because the lines below index this member.
        ASSERT_TRUE(written.HasMember(c.member)) << Compact(written);
        if (c.written)
        {
            EXPECT_EQ(Compact(written[c.member]), c.written);
        }

        // This reading gets times such as 2026-12-20T00:00:00+0100, with an offset and no
        // fraction, where the first got 2026-12-20T00:00:00.0000000. Both must give the same line.
        icalcomponent* again = Convert::ToIcalEventComponent(written, &m_Handler, c_Romance);
        EXPECT_NE(Lines(again).find(c.line), std::string::npos) << Lines(again);
        icalcomponent_free(again);
        icalcomponent_free(read);
    }
    // ParseTime logs "Unknown time format" for a text it cannot read, so this also covers the
    // times the converter wrote itself.
    EXPECT_FALSE(m_Recorder.Logged("Unknown"));
}

TEST_F(MicrosoftToDoConvert, AbsentAndUnknownValuesWriteTheirSafeForms)
{
    // Priority 0 is iCalendar's undefined priority, and it goes out as normal importance.
    icalcomponent* bare = Vtodo("UID:MICROSOFT-TODO-T1\nPRIORITY:0");
    // The UID does carry the id T1, so it is the true for a new task that keeps the id out.
    const CJSONValue written = Convert::ToMicrosoftToDoEventComponent(bare, &m_Handler, true, "");
    // New: no id; no DUE: no reminder; no acknowledgement yet: "ack" empty; categories always.
    EXPECT_EQ(Compact(written), R"({"importance":"normal","categories":[],"isReminderOn":false,)"
                                R"("extensions":[{"@odata.type":"microsoft.graph.openTypeExtension",)"
                                R"("extensionName":"Net.Toskavelin","ack":""}]})");
    icalcomponent_free(bare);

    // The three importances split the priorities around 5: 3 and 4 are high, 6 and 7 low. The
    // exact number is not kept, since a task of priority 3 goes out as high and is read back as 1.
    const struct
    {
        const char* priority;
        const char* importance;
    } priorities[] = {{"3", "high"}, {"4", "high"}, {"5", "normal"}, {"6", "low"}, {"7", "low"}};
    for (const auto& p : priorities)
    {
        icalcomponent* todo = Vtodo(std::string("UID:MICROSOFT-TODO-T1\nPRIORITY:") + p.priority);
        EXPECT_EQ(Convert::ToMicrosoftToDoEventComponent(todo, &m_Handler, false, "").StringMember("importance"),
                  p.importance);
        icalcomponent_free(todo);
    }

    // An unknown status gives no STATUS line, while an unknown importance gives priority 0. A
    // reminder without a due date has nothing to count from and gives no alarm, but one that is on
    // with an empty time gives an alarm at offset zero.
    const struct
    {
        const char* task;
        const char* expected;   // a line of the VTODO, or "none"
        // False when the text above must not occur anywhere in the VTODO.
        bool present;
    } reads[] = {
        {R"({"id":"T1","status":"waiting"})", "STATUS", false},
        {R"({"id":"T1","importance":"urgent"})", "PRIORITY:0", true},
        {R"({"id":"T1","isReminderOn":true,"reminderDateTime":{"dateTime":"2026-12-19T18:00:00"}})", "VALARM",
         false},
        {R"({"id":"T1","dueDateTime":{"dateTime":"2026-12-20T00:00:00"},"isReminderOn":true,"reminderDateTime":{}})",
         "TRIGGER:PT0S", true},
        {R"({"id":"T1","body":{"contentType":"html","content":"<b>x</b>"},"bodyPreview":"null"})", "DESCRIPTION",
         false},
        {R"({"id":"T1","title":"x","extensions":[{"extensionName":"Other","pos":"1"}]})", "X-TOSKAVELIN", false},
    };
    for (const auto& r : reads)
    {
        SCOPED_TRACE(r.task);
        icalcomponent* todo = Convert::ToIcalEventComponent(Json(r.task), &m_Handler, c_Romance);
        ASSERT_NE(todo, nullptr);
        EXPECT_EQ(Lines(todo).find(r.expected) != std::string::npos, r.present) << Lines(todo);
        // A due date alone must not bring a start with it.
        EXPECT_EQ(Lines(todo).find("DTSTART"), std::string::npos);
        icalcomponent_free(todo);
    }
    // Comes from the last row, whose extension has another name, so its "pos" is not taken over
    // either.
    EXPECT_TRUE(m_Recorder.Logged("The extension is unknown."));

    EXPECT_EQ(Convert::ToIcalEventComponent(Json(R"({"title":"x"})"), &m_Handler, c_Romance), nullptr);
    // Ids become part of request paths such as tasks/A1, where dots and slashes would lead to
    // another place, so this one is refused just like a missing id.
    EXPECT_EQ(Convert::ToIcalEventComponent(Json(R"({"id":"../x"})"), &m_Handler, c_Romance), nullptr);
    EXPECT_TRUE(m_Recorder.Logged("Unable to create the task because the ID is missing."));

    // The UID lacks the service's prefix, so no id can be taken from it even though the task is
    // not passed as new. The log line speaks of a missing UID, although there is one.
    icalcomponent* local = Vtodo("UID:local-1\nSUMMARY:x");
    EXPECT_FALSE(Convert::ToMicrosoftToDoEventComponent(local, &m_Handler, false, "").HasMember("id"));
    EXPECT_TRUE(m_Recorder.Logged("The event is missing an UID."));
    icalcomponent_free(local);
}

// Triggers count from the start of the due day and not from the due time: with a due time of 12:00
// on 2026-10-25, PT2H30M means 02:30 that day, and -P1DT4H from 2027-03-28 is 20:00 on 2027-03-26.
TEST_F(MicrosoftToDoConvert, TriggerDueDateAndPrioritySurviveRepeatedRoundTrips)
{
    const struct
    {
        const char* zone;
        const char* due;        // DUE line
        // Hours are counted on the wall clock. On 2027-03-28 Rome skips an hour, yet PT9H is 09:00
        // and not 10:00.
        const char* trigger;
        // The offset is the one in force at the reminder, not at the due day's start: PT9H on
        // 2027-03-28 gets +0200 although that day began at +0100. The skipped 02:30 is written
        // with +0100, as is the 02:30 that occurs twice on 2026-10-25.
        const char* reminder;   // the first written "reminderDateTime"
    } cases[] = {
        // Rome's clock moves forward on 2027-03-28 at 02:00 and back on 2026-10-25 at 03:00.
        {c_Romance, "DUE;VALUE=DATE:20270328", "-PT16H", "2027-03-27T08:00:00+0100"},
        {c_Romance, "DUE;VALUE=DATE:20270328", "PT9H", "2027-03-28T09:00:00+0200"},
        {c_Romance, "DUE;VALUE=DATE:20270328", "PT2H30M", "2027-03-28T02:30:00+0100"},   // in the gap
        {c_Romance, "DUE;TZID=Europe/Rome:20261025T120000", "PT2H30M", "2026-10-25T02:30:00+0100"},
        {c_Romance, "DUE:20270328T100000Z", "-P1DT4H", "2027-03-26T20:00:00+0100"},
        {c_Pacific, "DUE;VALUE=DATE:20270314", "-PT16H", "2027-03-13T08:00:00-0800"},
        {c_Pacific, "DUE;VALUE=DATE:20270314", "PT9H", "2027-03-14T09:00:00-0700"},
        {"", "DUE;VALUE=DATE:20270328", "PT9H", "2027-03-28T09:00:00+0000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.zone) + " " + c.due + " " + c.trigger);
        icalcomponent* todo = Vtodo(std::string("UID:MICROSOFT-TODO-T1\nPRIORITY:2\n") + c.due +
                                    "\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:" + c.trigger + "\nEND:VALARM");
        ASSERT_NE(todo, nullptr);
        std::string firstDue;
        // Each round starts from the previous round's result, so a shift of an hour that a single
        // trip might hide would add up or change the trigger.
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            const CJSONValue written = Convert::ToMicrosoftToDoEventComponent(todo, &m_Handler, false, c.zone);
            if (round == 0)
            {
                EXPECT_EQ(written["reminderDateTime"].StringMember("dateTime"), c.reminder);
            }
            // The day and the wall clock; a date's offset is not known until it is read as a time.
            const std::string due = std::string(written["dueDateTime"].StringMember("dateTime").Left(19).utf8_str());
            // FormatTime gives a plain date +0000 even in Rome's zone, so offsets may differ
            // between rounds. The 19 characters kept, such as 2027-03-28T00:00:00, must not.
            if (round == 0)
                firstDue = due;
            EXPECT_EQ(due, firstDue);
            icalcomponent_free(todo);
            // Passing through the compact text makes the next reading depend on nothing but what
            // would be sent.
            todo = Convert::ToIcalEventComponent(Json(Compact(written)), &m_Handler, c.zone);
            ASSERT_NE(todo, nullptr);
            EXPECT_EQ(Trigger(todo), c.trigger);
            // The 2 set above went out as high, which reads back as 1, and it must stay there in
            // later rounds.
            EXPECT_NE(Lines(todo).find("PRIORITY:1"), std::string::npos);
        }
        icalcomponent_free(todo);
    }
}

TEST_F(MicrosoftToDoConvert, ChecklistItemsAreSubTasksAndBack)
{
    const struct
    {
        const char* item;
        // Searched for as one text, so the lines must follow each other in exactly this order.
        // This also proves absence: in the re-opened item nothing may stand between STATUS and the
        // position, so its old checked time leaves no COMPLETED line.
        const char* lines;   // expected lines of the sub-task, each present
        // Only the name and the checked state are sent. The id, the times and the position are
        // left out, and so is a name the item never had.
        const char* written;
    } cases[] = {
        {R"({"id":"B2","displayName":"Step","isChecked":true,"checkedDateTime":"2026-12-18T09:30:00.1234567Z",)"
         R"("createdDateTime":"2026-12-01T08:00:00Z"})",
         "SUMMARY:Step\nLAST-MODIFIED:20261201T080000Z\nSTATUS:COMPLETED\nCOMPLETED:20261218T093000Z\n"
         "X-TOSKAVELIN-TASK-POSITION:2000\nX-TOSKAVELIN-DISABLE-DESCRIPTION:1\nRELATED-TO:MICROSOFT-TODO-A1\n"
         "UID:MICROSOFT-TODO-B2",
         R"({"displayName":"Step","isChecked":true})"},
        // A re-opened item is sent unchecked, not left out.
        {R"({"id":"B2","displayName":"Step","isChecked":false,"checkedDateTime":"2026-12-18T09:30:00Z"})",
         "SUMMARY:Step\nSTATUS:NEEDS-ACTION\nX-TOSKAVELIN-TASK-POSITION:2000", R"({"displayName":"Step","isChecked":false})"},
        {R"({"id":"B2"})", "STATUS:NEEDS-ACTION", R"({"isChecked":false})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        icalcomponent* sub = Convert::ToIcalCheckList(Json(c.item), "MICROSOFT-TODO-A1", &m_Handler, 2000);
        ASSERT_NE(sub, nullptr);
        EXPECT_NE(Lines(sub).find(c.lines), std::string::npos) << Lines(sub);
        // The task's id comes from RELATED-TO and the item's from the UID, each without its
        // prefix.
        EXPECT_EQ(Convert::GetMicrosoftToDoPath(sub, "L"),
                  "/v1.0/me/todo/lists/L/tasks/A1/checklistItems/B2");
        const CJSONValue written = Convert::ToMicrosoftToDoCheckList(sub);
        EXPECT_EQ(Compact(written), c.written);
        // What is written reads back to the same state.
        CJSONValue back = Json(Compact(written));
        // The written form has no id, and ToIcalCheckList returns null without one, so it is put
        // back before reading.
        back.SetMember("id", "B2");
        icalcomponent* again = Convert::ToIcalCheckList(back, "MICROSOFT-TODO-A1", &m_Handler, 2000);
        // Compares the written forms and not the components, because the checked and created times
        // are not sent and cannot come back.
        EXPECT_EQ(Compact(Convert::ToMicrosoftToDoCheckList(again)), c.written);
        icalcomponent_free(again);
        icalcomponent_free(sub);
    }
    EXPECT_EQ(Convert::ToIcalCheckList(Json(R"({"displayName":"x"})"), "MICROSOFT-TODO-A1", &m_Handler, 1000),
              nullptr);

    const struct
    {
        const char* todo;
        const char* path;
    } paths[] = {
        {"UID:MICROSOFT-TODO-A1", "/v1.0/me/todo/lists/L/tasks/A1"},
        {"UID:local-1", ""},
        // A sub-task whose parent has never been on the service has no path yet.
        {"UID:MICROSOFT-TODO-B2\nRELATED-TO:local-1", ""},
    };
    for (const auto& p : paths)
    {
        icalcomponent* todo = Vtodo(p.todo);
        // An empty path means that there is nothing on the service to address yet.
        EXPECT_EQ(Convert::GetMicrosoftToDoPath(todo, "L"), p.path) << p.todo;
        icalcomponent_free(todo);
    }
}

TEST_F(MicrosoftToDoConvert, TimesCarryTheZonesOffset)
{
    icaltimetype winter = icaltime_from_string("20261219T101112Z");
    icaltimetype summer = icaltime_from_string("20270701T101112Z");
    // Without a time part libical makes this a date, which has no zone of its own.
    icaltimetype date = icaltime_from_string("20261220");
    EXPECT_EQ(Convert::FormatTime(winter, c_Romance), "2026-12-19T11:11:12+0100");
    EXPECT_EQ(Convert::FormatTime(summer, c_Romance), "2027-07-01T12:11:12+0200");
    EXPECT_EQ(Convert::FormatTime(winter, c_Pacific), "2026-12-19T02:11:12-0800");
    EXPECT_EQ(Convert::FormatTime(winter, "UTC"), "2026-12-19T10:11:12+0000");
    // An unknown zone name falls back to UTC instead of failing.
    EXPECT_EQ(Convert::FormatTime(winter, "Nowhere Time"), "2026-12-19T10:11:12+0000");
    EXPECT_EQ(Convert::FormatTime(date, "UTC"), "2026-12-20T00:00:00+0000");
    // A date is not moved into the zone: it stays midnight with +0000, where a conversion would
    // have given 01:00.
    EXPECT_EQ(Convert::FormatTime(date, c_Romance), "2026-12-20T00:00:00+0000");

    // "...Z" stays UTC; without the "Z" (or with a fraction) a UTC text moves into the list's zone.
    const icaltimetype kept = Convert::ParseTime("2026-12-19T10:11:12Z", false, &m_Handler, "UTC", c_Romance);
    // libical keeps a single UTC zone object, so comparing pointers is enough.
    EXPECT_TRUE(kept.zone == icaltimezone_get_utc_timezone());
    EXPECT_EQ(kept.hour, 10);
    const icaltimetype moved =
        Convert::ParseTime("2026-12-19T10:11:12.1234567Z", false, &m_Handler, "UTC", c_Romance);
    EXPECT_FALSE(moved.zone == icaltimezone_get_utc_timezone());
    // The fraction alone makes the difference from the text above: 10:11 UTC becomes 11:11 in
    // Rome's winter time.
    EXPECT_EQ(moved.hour, 11);
    // An unreadable text gives the null time and a log line, so callers have to check for it.
    EXPECT_TRUE(icaltime_is_null_time(Convert::ParseTime("soon", false, &m_Handler, "UTC", c_Romance)));
    EXPECT_TRUE(m_Recorder.Logged("Unknown time format: soon"));
}
}   // namespace

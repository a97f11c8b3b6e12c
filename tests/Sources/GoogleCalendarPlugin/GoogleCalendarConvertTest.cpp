// The Google converters on small fixtures: RFC 3339 times both ways, events and tasks from
// Google's JSON to VEVENTs and VTODOs and back, edit paths, and what an item brought in from
// elsewhere keeps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IcalText.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"
#include "TestHandler.h"

namespace
{
// Both converter classes offer methods of the same names (ParseTime, FormatTime, AddIcalProperty,
// GetGooglePath) whose results differ. Below, Convert:: is the calendar variant, and the tasks
// variant is spelled out as CGoogleTasksConvert::, so a call with the wrong prefix compiles in
// places but tests another set of rules.
typedef CGoogleCalendarConvert Convert;

// The two maps are joined by the colour's name. Reading an event, colorId 11 leads to Red and from
// there to the category Work; writing one, the category Work leads back to Red and to "11". A
// change to either map has to keep that chain whole, since the event rows below expect both
// directions. ignorePrivate is not set here, so a test that depends on it sets it on its own copy.
GoogleCalendarSettings Settings()
{
    GoogleCalendarSettings settings;
    settings.colorMap["Red"] = "Work";
    settings.colorMap["Blue"] = "";
    settings.colorIndexMap["Red"] = "11";
    settings.colorIndexMap["Blue"] = "1";
    return settings;
}

// One table drives both parsers and both formatters, so each row shows where the two variants
// agree and where they part. The calendar variant can place a time on a zone's clock; the tasks
// variant is given no zone and its expected times stay in UTC.
TEST(GoogleTime, Rfc3339FormsReadAndWrittenByBothVariants)
{
    // The local zone is neither UTC nor one of the zones in the table, so a conversion that
    // slipped into local time would show up as a shift of three hours in May.
    CScopedTimeZone tz("Europe/Helsinki");
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    const struct
    {
        const char* text;
        // The event's zone decides on which clock the result is shown; calendarZone decides what a
        // time without an offset means. With New York and Berlin, a bare 10:00 is 10:00 in Berlin,
        // which is 08:00 UTC and is shown as 04:00 in New York. Where only the event's zone is
        // given, the bare time is taken on that zone's clock, as in the January row that stays at
        // 10:00 Berlin.
        const char* zone;
        const char* calendarZone;
        const char* read;        // calendar variant
        // An empty text skips the formatting check; it goes with the rows whose time reads as
        // null.
        const char* written;     // calendar variant, in the time's own zone
        const char* taskRead;
        const char* taskWritten;
        // A logged line does not imply a null time. An unknown zone still yields the moment in
        // UTC, and the offset "+02" without minutes is reported while the wall clock is read as
        // 10:00 UTC; a broken date or hour gives null.
        const char* logged;      // nullptr: nothing
    } cases[] = {
        {"2024-05-01", "", "", "2024-05-01", "2024-05-01", "2024-05-01", "2024-05-01", nullptr},
        {"2024-05-01T10:00:00Z", "", "", "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00 UTC",
         "2024-05-01T10:00:00.000Z", nullptr},
        {"2024-05-01T10:00:00.123Z", "", "", "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00Z",
         "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00.000Z", nullptr},
        {"2024-05-01T10:00:00+05:30", "", "", "2024-05-01T04:30:00 UTC", "2024-05-01T04:30:00Z",
         "2024-05-01T04:30:00 UTC", "2024-05-01T04:30:00.000Z", nullptr},
        {"2024-05-01T23:00:00.000-02:00", "", "", "2024-05-02T01:00:00 UTC", "2024-05-02T01:00:00Z",
         "2024-05-02T01:00:00 UTC", "2024-05-02T01:00:00.000Z", nullptr},
        // No designator: UTC.
        {"2024-05-01T10:00:00", "", "", "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00 UTC",
         "2024-05-01T10:00:00.000Z", nullptr},
        // A "Z" time shown on the event zone's clock.
        {"2024-05-01T10:00:00.000Z", "Europe/Berlin", "", "2024-05-01T12:00:00 Europe/Berlin",
         "2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00.000Z", nullptr},
        {"2024-01-15T10:00:00", "Europe/Berlin", "", "2024-01-15T10:00:00 Europe/Berlin", "2024-01-15T10:00:00+01:00",
         "2024-01-15T10:00:00 UTC", "2024-01-15T10:00:00.000Z", nullptr},
        // A bare wall clock is the calendar's; one with an offset names its moment.
        {"2024-05-01T10:00:00", "America/New_York", "Europe/Berlin", "2024-05-01T04:00:00 America/New_York",
         "2024-05-01T04:00:00-04:00", "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00.000Z", nullptr},
        {"2024-05-01T10:00:00+02:00", "America/New_York", "Europe/Berlin", "2024-05-01T04:00:00 America/New_York",
         "2024-05-01T04:00:00-04:00", "2024-05-01T08:00:00 UTC", "2024-05-01T08:00:00.000Z", nullptr},
        {"2024-05-01T10:00:00+02:00", "Mars/Olympus", "", "2024-05-01T08:00:00 UTC", "2024-05-01T08:00:00Z",
         "2024-05-01T08:00:00 UTC", "2024-05-01T08:00:00.000Z", "Unknown time zone: Mars/Olympus"},
        {"2024-05-01T10:00:00+02", "", "", "2024-05-01T10:00:00 UTC", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00 UTC",
         "2024-05-01T10:00:00.000Z", "Unknown time format: 2024-05-01T10:00:00+02"},
        {"2024-05", "", "", "null", "", "null", "", "Unknown time format: 2024-05"},
        {"2024-xx-01", "", "", "null", "", "null", "", "Unknown time format: 2024-xx-01"},
        {"2024-05-01T1a:00:00Z", "", "", "null", "", "null", "", "Unknown time format: 2024-05-01T1a:00:00Z"},
        {"2024-13-01", "", "", "null", "", "null", "", "Unknown time format: 2024-13-01"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text);
        // The rows share one recorder. Without clearing it, a line from an earlier row could
        // satisfy this row's expectation, or break the check that nothing was logged.
        recorder.Clear();
        const icaltimetype read = Convert::ParseTime(test.text, &handler, test.zone, test.calendarZone);
        EXPECT_EQ(ShowTime(read), test.read);
        if (*test.written)
        {
            // Formatting in the time's own zone gives that zone's offset on that date: Berlin is
            // +01:00 in the January row and +02:00 in the May row.
            EXPECT_EQ(Convert::FormatTime(read, read.zone), test.written);
        }
        const icaltimetype task = CGoogleTasksConvert::ParseTime(test.text, &handler);
        EXPECT_EQ(ShowTime(task), test.taskRead);
        if (*test.taskWritten)
        {
            EXPECT_EQ(CGoogleTasksConvert::FormatTime(task), test.taskWritten);
        }
        // Both parsers have run by now, so a row without an expected line requires silence from
        // the two of them, while an expected line may come from either. The unknown zone, for one,
        // is passed to the calendar variant only. The message's access to element 0 is evaluated
        // only when the check fails, that is, when there is a line to show.
        if (test.logged)
            EXPECT_TRUE(recorder.Logged(test.logged));
        else
            EXPECT_TRUE(recorder.LogLines().empty()) << recorder.LogLines()[0].text;
    }
}

TEST(GoogleTime, FloatingTimesAndTheStartObject)
{
    CScopedTimeZone tz("Europe/Helsinki");   // +03:00 in May
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    // The null time has no zone and is_date is 0, so filling in the date and the hour gives a
    // floating 10:00, a wall clock tied to no zone.
    icaltimetype floating = icaltime_null_time();
    floating.year = 2024;
    floating.month = 5;
    floating.day = 1;
    floating.hour = 10;
    EXPECT_EQ(Convert::GetLocalTimeOffset(floating), 180);
    // The calendar variant resolves a floating time through the local zone: 10:00 less 180 minutes
    // is 07:00 UTC. The tasks variant keeps the wall clock instead and marks it by leaving out the
    // "Z".
    EXPECT_EQ(Convert::FormatTime(floating, nullptr), "2024-05-01T07:00:00Z");
    EXPECT_EQ(CGoogleTasksConvert::FormatTime(floating), "2024-05-01T10:00:00.000");
    // The hour is still 10 in this copy; is_date alone makes the converter write a plain date.
    icaltimetype date = floating;
    date.is_date = 1;
    icaltimetype zoned = floating;
    // Setting the zone's pointer relabels the wall clock and converts nothing, so this is 10:00 in
    // New York, written with -04:00.
    zoned.zone = icaltimezone_get_builtin_timezone("America/New_York");

    const struct
    {
        icaltimetype time;
        // The setting gives a floating time its zone: with Berlin, 10:00 stays 10:00 and gains
        // +02:00, where without it the local zone turns it into 07:00Z. A time with a zone of its
        // own ignores the setting, as the New York row shows.
        const char* setting;   // the calendar's time-zone setting
        // For a floating time without a calendar zone, this decides whether "timeZone":"UTC" is
        // added: a single event goes without it, one that is not single carries it. A time with a
        // named zone carries its timeZone even when single.
        bool single;
        const char* object;
    } cases[] = {
        {date, "", true, R"({"date":"2024-05-01"})"},
        {floating, "", true, R"({"dateTime":"2024-05-01T07:00:00Z"})"},
        {floating, "", false, R"({"dateTime":"2024-05-01T07:00:00Z","timeZone":"UTC"})"},
        {floating, "Europe/Berlin", false, R"({"dateTime":"2024-05-01T10:00:00+02:00","timeZone":"Europe/Berlin"})"},
        {zoned, "Europe/Berlin", true, R"({"dateTime":"2024-05-01T10:00:00-04:00","timeZone":"America/New_York"})"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.object);
        // The setting lives on in the shared handler, so it is assigned for every row, including
        // those that want it empty; otherwise the order of the rows would matter.
        handler.SetTimeZone(test.setting);
        EXPECT_EQ(Convert::CreateTime(test.time, &handler, test.single).Write(), test.object);
    }
}

TEST(GoogleProperties, XPropertiesTypedPropertiesAndRemoval)
{
    icalcomponent* event = icalcomponent_new_vevent();
    Convert::CreateXProperty(event, "X-TOSKAVELIN-GOOGLE-STATUS", "first");
    // A second property of the same name is added beside the first and does not replace it.
    // Reading returns the first, and the count of 3 below is made of two status properties and one
    // alarm acknowledgement.
    Convert::CreateXProperty(event, "X-TOSKAVELIN-GOOGLE-STATUS", "second");
    Convert::CreateXProperty(event, "X-TOSKAVELIN-LASTALARMACK", "ack");
    EXPECT_EQ(Convert::GetXProperty(event, "X-TOSKAVELIN-GOOGLE-STATUS"), "first");
    EXPECT_EQ(icalcomponent_count_properties(event, ICAL_X_PROPERTY), 3);
    icaltimetype utc = icaltime_from_string("20240501T100000Z");
    icaltimetype berlin = icaltime_from_string("20240501T100000");
    // The text has no "Z", so it parses as floating; assigning the zone makes it 10:00 in Berlin
    // without moving the clock.
    berlin.zone = icaltimezone_get_builtin_timezone("Europe/Berlin");
    Convert::AddIcalProperty(event, ICAL_DTSTART_PROPERTY, berlin);
    Convert::AddIcalProperty(event, ICAL_DTEND_PROPERTY, utc);
    // The same Berlin time goes through the tasks variant here. It is expected as a bare
    // "DUE:20240501T100000", with neither TZID nor "Z", while the calendar variant writes DTSTART
    // with a TZID.
    CGoogleTasksConvert::AddIcalProperty(event, ICAL_DUE_PROPERTY, berlin);
    Convert::AddIcalProperty(event, ICAL_SEQUENCE_PROPERTY, 3);
    const std::string text = UnfoldedIcal(event);
    // The TZID of a builtin zone starts with a slash and a prefix ahead of the zone's name, so the
    // beginning and the end of the line are matched separately and the prefix is left open.
    EXPECT_NE(text.find("DTSTART;TZID=/"), std::string::npos) << text;
    EXPECT_NE(text.find("Europe/Berlin:20240501T100000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND:20240501T100000Z\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DUE:20240501T100000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SEQUENCE:3\r\n"), std::string::npos) << text;

    // What comes from elsewhere keeps nothing of a Google source, in any of its parts.
    icalcomponent* alarm = icalcomponent_new_valarm();
    Convert::CreateXProperty(alarm, "X-TOSKAVELIN-GOOGLE-EDIT", "x");
    // The event owns the alarm from here on, so freeing the event at the end frees both. Nesting
    // it also makes the removal below prove that it descends into subcomponents.
    icalcomponent_add_component(event, alarm);
    Convert::CreateXProperty(event, "x-toskavelin-google-edit", "lower case");
    // The four are the two status properties, the alarm's edit property and the one with a
    // lower-case name. The acknowledgement is an X property too, but not a Google one, and has to
    // survive.
    EXPECT_EQ(Convert::RemoveGoogleProperties(event), 4);
    EXPECT_EQ(Convert::GetXProperty(event, "X-TOSKAVELIN-LASTALARMACK"), "ack");
    // This search is case-sensitive, so it covers the upper-case names at both levels; the
    // lower-case one is accounted for by the count of 4.
    EXPECT_EQ(UnfoldedIcal(event).find("GOOGLE"), std::string::npos);
    icalcomponent_free(event);
}

// An edit path is handed out only if it is the API root, then the current collection, then one
// plain item id. For a value that fails this the result is an empty path, and the logged text says
// that a new event is created instead.
TEST(GoogleProperties, EditPathsOnlyForTheCurrentCollection)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    const wxString root = CGoogleRequest::ApiRoot();
    // "%23" is an encoded "#". The calendar's id is passed and compared in its encoded form, the
    // way it stands in the URL.
    const wxString own = root + "/calendar/v3/calendars/cal%231/events/ev1";
    const struct
    {
        // The value is the collection's id, a bar and the URL. The second row shows that a URL
        // without the id is accepted as well, provided that its path lies in the current calendar.
        wxString value;
        const char* calendar;
        wxString path;
        const char* warning;   // nullptr: none
    } cases[] = {
        {"cal%231|" + own, "cal%231", own, nullptr},
        {own, "cal%231", own, nullptr},
        {"", "cal%231", "", nullptr},
        {"other|" + root + "/calendar/v3/calendars/other/events/ev1", "cal%231", "",
         "The calendar in the edit url does not match other - cal%231. Creating a new event..."},
        {"cal%231|https://evil.example.org/calendar/v3/calendars/cal%231/events/ev1", "cal%231", "", "Creating a new event"},
        {"cal%231|" + root + "/calendar/v3/calendars/cal%231/events/ev1/../../x", "cal%231", "", "Creating a new event"},
        {"cal%231|" + root + "/calendar/v3/calendars/cal%231/events/ev1?key=x", "cal%231", "", "Creating a new event"},
        {"cal%231|" + root + "/calendar/v3/calendars/cal%231/events/", "cal%231", "", "Creating a new event"},
        {"cal%231|" + root + "/calendar/v3/calendars/cal%231xyz/events/ev1", "cal%231", "", "Creating a new event"},
        {"cal%231|" + root + ".evil.org/calendar/v3/calendars/cal%231/events/ev1", "cal%231", "", "Creating a new event"},
    };
    // The refused rows each break one part of the path: another calendar, another host, dot
    // segments after the id, a query, no id at all, a calendar whose name merely starts with the
    // right one, and a host that merely starts with the root. The last two need a comparison that
    // runs up to the slash, as a plain prefix test would accept them.
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.value);
        recorder.Clear();
        icalcomponent* event = icalcomponent_new_vevent();
        // The row with an empty value adds no property, so it stands for an event that was never
        // on Google: an empty path and no expected warning.
        if (!test.value.IsEmpty())
            Convert::CreateXProperty(event, "X-TOSKAVELIN-GOOGLE-EDIT", test.value);
        EXPECT_EQ(Convert::GetGooglePath(event, test.calendar, &handler), test.path);
        if (test.warning)
        {
            EXPECT_TRUE(recorder.Logged(test.warning));
        }
        icalcomponent_free(event);
    }
    // The tasks of a list: the list's own path only.
    icalcomponent* task = icalcomponent_new_vtodo();
    // Events and tasks keep their edit path in the same X property, so each variant has to
    // recognise its own kind of URL. The last call passes the matching id L1 to the calendar
    // variant and still gets nothing, because the path is one of a task list.
    Convert::CreateXProperty(task, "X-TOSKAVELIN-GOOGLE-EDIT", "L1|" + root + "/tasks/v1/lists/L1/tasks/t1");
    EXPECT_EQ(CGoogleTasksConvert::GetGooglePath(task, "L1", &handler), root + "/tasks/v1/lists/L1/tasks/t1");
    EXPECT_EQ(CGoogleTasksConvert::GetGooglePath(task, "L2", &handler), "");
    EXPECT_EQ(Convert::GetGooglePath(task, "L1", &handler), "");
    icalcomponent_free(task);
}

// ---- Events in ------------------------------------------------------------------------------

struct EventIn
{
    const char* name;
    std::string json;
    std::vector<const char*> has;       // content lines (or pieces of them) the VEVENT holds
    // These pieces must be missing from the whole text, which is how a row shows that a value was
    // dropped or a property left out.
    std::vector<const char*> hasNot;
    // A text here also means that the event must be refused: the converter returns nullptr, and
    // the two lists above are not looked at.
    const char* logged;                 // nullptr: the event converts
};

// This is one member of an event without the enclosing braces, so a row has to put "{...," before
// it and "}" after it. The alarm keys end in the minutes of the reminder they belong to: 10 has a
// sound file, 30 is marked as silent. "Home;;Garden" splits into three pieces, of which the empty
// one is dropped.
const char* const c_Shared = R"("extendedProperties":{"shared":{)"
                             R"("https://toskavelin.org/google/event#categ":"Home;;Garden",)"
                             R"("https://toskavelin.org/google/event#ack":"20240501T080000Z",)"
                             R"("https://toskavelin.org/google/alarm#30":"<NOSOUND>",)"
                             R"("https://toskavelin.org/google/alarm#10":"file:///usr/share/sounds/bell.oga"}})";

TEST(GoogleEventIn, EventsToVevents)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    GoogleCalendarSettings settings = Settings();
    // With private events let through, the row with visibility "private" can show that it becomes
    // CLASS:PRIVATE.
    settings.ignorePrivate = false;
    // The calendar's default reminders come separately from the event. The reminders row has
    // useDefault true, so it expects this popup at 10 minutes in addition to its own email at 30,
    // each with the sound or silence that the shared keys give for its minutes.
    const CJSONValue defaults = CJSONValue::Parse(std::string(R"([{"method":"popup","minutes":10}])"));
    // A category from the colour wins over the shared ones, yet the acknowledgement is still read
    // from the same shared object. In the recurrence row, "\n" is a JSON escape, so one array
    // element holds several lines; RDATE is taken from it, while the other property names are
    // ignored, and an EXDATE with two dates becomes two properties. An attendee without an address
    // is skipped, and an unknown response status leaves PARTSTAT out.
    const EventIn cases[] = {
        {"timed, zoned",
         R"({"id":"ev1","summary":"Meeting","start":{"dateTime":"2024-05-01T10:00:00+02:00","timeZone":"Europe/Berlin"},)"
         R"("end":{"dateTime":"2024-05-01T11:00:00+02:00","timeZone":"Europe/Berlin"},"location":"Room 1",)"
         R"("description":"","sequence":2,"transparency":"transparent","updated":"2024-04-01T08:00:00.000Z"})",
         {"UID:GOOGLE-EVENT-ev1", "SUMMARY:Meeting", "Europe/Berlin:20240501T100000", "Europe/Berlin:20240501T110000",
          "LOCATION:Room 1", "DESCRIPTION:", "SEQUENCE:2", "TRANSP:TRANSPARENT", "LAST-MODIFIED:20240401T080000Z",
          "X-TOSKAVELIN-GOOGLE-EDIT:cal1|https://www.googleapis.com/calendar/v3/calendars/cal1/events/ev1"},
         {"X-TOSKAVELIN-GOOGLE-PATCH-UPDATE", "CLASS"},
         nullptr},
        {"all day keeps Google's dates",
         R"({"id":"ev2","start":{"date":"2024-05-01"},"end":{"date":"2024-05-02"}})",
         {"DTSTART;VALUE=DATE:20240501", "DTEND;VALUE=DATE:20240502"}, {}, nullptr},
        {"colour to category, shared categories then unread",
         R"({"id":"ev3","colorId":"11",)" + std::string(c_Shared) + "}",
         {"CATEGORIES:Work", "X-TOSKAVELIN-LASTALARMACK:20240501T080000Z"}, {"CATEGORIES:Home"}, nullptr},
        {"shared categories, empty piece dropped", R"({"id":"ev4","colorId":"1",)" + std::string(c_Shared) + "}",
         {"CATEGORIES:Home\r\nCATEGORIES:Garden\r\n"}, {"CATEGORIES:\r\n", "CATEGORIES:Work"}, nullptr},
        {"recurrence with zoned exceptions; nothing else from its lines",
         R"({"id":"ev5","start":{"date":"2024-05-01"},"recurrence":["RRULE:FREQ=WEEKLY;COUNT=5",)"
         R"("EXDATE;TZID=Europe/Berlin:20240508T100000,20240515T100000",)"
         R"("X-TOSKAVELIN-GOOGLE-EDIT:cal1|https://evil.example.org/x\nRDATE:20240520\nSUMMARY:planted\nnot a line"]})",
         {"RRULE:FREQ=WEEKLY;COUNT=5", "EXDATE;TZID=Europe/Berlin:20240508T100000\r\n",
          "EXDATE;TZID=Europe/Berlin:20240515T100000\r\n", "RDATE", "cal1|https://www.googleapis.com/"},
         {"evil", "planted"}, nullptr},
        {"reminders: the calendar's defaults and the event's, with their sounds",
         R"({"id":"ev6","reminders":{"useDefault":true,"overrides":[{"method":"email","minutes":30}]},)" +
             std::string(c_Shared) + "}",
         {"TRIGGER:-PT10M", "X-TOSKAVELIN-ALARM-TYPE:popup", "ATTACH:file:///usr/share/sounds/bell.oga", "TRIGGER:-PT30M",
          "X-TOSKAVELIN-ALARM-TYPE:email", "X-TOSKAVELIN-ALARM-NOSOUND:1", "ACTION:AUDIO"},
         {}, nullptr},
        {"instance of a series, with attendees",
         R"({"id":"ev7_20240508T080000Z","status":"confirmed","recurringEventId":"ev7",)"
         R"("originalStartTime":{"dateTime":"2024-05-08T10:00:00+02:00"},)"
         R"("attendees":[{"email":"ann@example.org","organizer":true,"displayName":"Ann","responseStatus":"accepted"},)"
         R"({"displayName":"no address"},{"email":"bob@example.org","responseStatus":"maybe"}]})",
         {"X-TOSKAVELIN-GOOGLE-STATUS:confirmed", "X-TOSKAVELIN-GOOGLE-ORIGINAL:GOOGLE-EVENT-ev7",
          "X-TOSKAVELIN-GOOGLE-EXDATE:2024-05-08T10:00:00+02:00", "X-TOSKAVELIN-GOOGLE-PATCH-UPDATE:1", "ROLE=CHAIR",
          "CN=Ann", "PARTSTAT=ACCEPTED", ":mailto:ann@example.org", "ATTENDEE:mailto:bob@example.org"},
         {"no address"}, nullptr},
        {"private", R"({"id":"ev8","visibility":"private"})", {"CLASS:PRIVATE"}, {}, nullptr},
        {"a private copy from Google's mail is read-only",
         R"({"id":"ev9","privateCopy":true,"source":{"title":"Flight","url":"https://mail.google.com/mail?x"},)"
         R"("hangoutLink":"https://meet.google.com/abc"})",
         {"X-TOSKAVELIN-READONLY:1", "URL:https://meet.google.com/abc"}, {}, nullptr},
        {"no id", R"({"summary":"x"})", {}, {}, "Unable to create the task because the ID is missing."},
        {"null id", R"({"id":null})", {}, {}, "Unable to create the task because the ID is missing."},
        {"an id that is no id", R"({"id":"../x"})", {}, {}, "Unable to create the task because the ID is missing."},
        {"a start too short", R"({"id":"ev10","start":{"dateTime":"2024-05"}})", {}, {}, "Unknown time format: 2024-05"},
        {"a member of the wrong type", R"({"id":"ev11","start":"2024-05-01"})", {}, {}, "wrong type (start)"},
        {"attendees of the wrong type", R"({"id":"ev12","attendees":{"email":"a@b"}})", {}, {}, "wrong type (attendees)"},
        {"no object", R"([1,2])", {}, {}, "no JSON object"},
    };
    for (const EventIn& test : cases)
    {
        SCOPED_TRACE(test.name);
        recorder.Clear();
        wxArrayString errors;
        const CJSONValue event = CJSONValue::Parse(test.json, &errors);
        // A fixture that is not valid JSON stops the test here, so that a nullptr further down can
        // only be the converter's answer.
        ASSERT_TRUE(errors.IsEmpty()) << errors[0];
        icalcomponent* vevent = Convert::ToIcalEventComponent(event, &handler, "cal1", settings, "Europe/Berlin", defaults);
        if (test.logged)
        {
            // EXPECT lets the row go on after a failure, so the log is still checked and a
            // component made against expectation is still freed.
            EXPECT_EQ(vevent, nullptr);
            EXPECT_TRUE(recorder.Logged(test.logged)) << test.logged;
            if (vevent)
                icalcomponent_free(vevent);
            continue;
        }
        // The lines below need a component, hence ASSERT. It leaves the whole test, so the rows
        // after a failing one do not run.
        ASSERT_NE(vevent, nullptr);
        // iCalendar folds content lines longer than 75 octets. The edit property with its URL is
        // longer than that, and a search for the whole piece works only on unfolded text.
        const std::string text = UnfoldedIcal(vevent);
        for (const char* piece : test.has)
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        for (const char* piece : test.hasNot)
            EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
        EXPECT_EQ(text.find("DTSTAMP"), std::string::npos);
        icalcomponent_free(vevent);
    }
}

// Each item of a page is converted on its own, and one that is ignored or broken yields nullptr
// without affecting its neighbours. Of the seven items here, five fall out for different reasons:
// private, not an object, no id, dismissed by everyone, and an unreadable start.
TEST(GoogleEventIn, IgnoredEventsAndABrokenItemOfAPage)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    GoogleCalendarSettings settings = Settings();
    settings.ignorePrivate = true;
    // This flag is what drops item c, which has no visibility member; its mark is a private
    // extended property. The log line expected for it has the same wording as the one for a
    // private event.
    settings.ignoreEveryoneDismissed = true;
    const CJSONValue page = CJSONValue::Parse(std::string(
        R"({"items":[{"id":"a","summary":"kept"},{"id":"b","visibility":"private"},7,{"summary":"no id"},)"
        R"({"id":"c","extendedProperties":{"private":{"everyoneDeclinedDismissed":"-1"}}},)"
        R"({"id":"d","start":{"dateTime":"soon"}},{"id":"e","summary":"kept too"}]})"));
    std::vector<std::string> uids;
    const CJSONValue items = page["items"];
    for (size_t i = 0; i < items.Size(); ++i)
        if (icalcomponent* vevent =
                Convert::ToIcalEventComponent(items.Item(i), &handler, "cal1", settings, "", CJSONValue()))
        {
            // The UID's text belongs to the component, so it has to be copied into the vector
            // before the component is freed.
            uids.push_back(icalcomponent_get_uid(vevent));
            icalcomponent_free(vevent);
        }
    // Comparing the full vector checks the order and the number of the survivors as well as their
    // ids.
    EXPECT_EQ(uids, (std::vector<std::string>{"GOOGLE-EVENT-a", "GOOGLE-EVENT-e"}));
    EXPECT_TRUE(recorder.Logged("The event b is private and will be ignored."));
    EXPECT_TRUE(recorder.Logged("The event c is private and will be ignored."));
}

// ---- Events out -----------------------------------------------------------------------------

TEST(GoogleEventOut, VeventsToBodies)
{
    // The floating start in the recurrence row depends on this zone: 10:00 in Helsinki in May is
    // expected as 07:00Z.
    CScopedTimeZone tz("Europe/Helsinki");
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    const GoogleCalendarSettings settings = Settings();
    // The text stops after the first key's colon, and each row that uses it appends the category
    // value and the closing braces.
    const std::string shared = R"("extendedProperties":{"shared":{"https://toskavelin.org/google/event#categ":)";
    // Pieces span neighbouring members, so they also fix the order of the members in the body; the
    // first row spells out the entire object. Minutes count backwards from the start: -PT1H is
    // "60", and PT15M, after the start, is "-15". An alarm of type "none" gives neither a reminder
    // nor a shared key. A DURATION is turned into an end, 10:00 plus 90 minutes being 11:30, and
    // an exception date given twice is written once.
    const struct
    {
        const char* name;
        const char* vevent;
        // A new event sends its UID as iCalUID and has no id. A changed one sends the id, which is
        // the UID without the GOOGLE-EVENT- prefix, so "elsewhere" gives none. In the changed row
        // the sequence also goes up from 3 to 4.
        bool isNew;
        std::vector<std::string> has;   // pieces of the compact JSON
        std::vector<std::string> hasNot;
    } cases[] = {
        {"all day, new", "UID:GOOGLE-EVENT-x1\nSUMMARY:Day\nDTSTART;VALUE=DATE:20240501\nDTEND;VALUE=DATE:20240502",
         true,
         {R"({"summary":"Day","start":{"date":"2024-05-01"},"end":{"date":"2024-05-02"},"reminders":{"useDefault":"false"},)" +
          shared + R"(""}},"iCalUID":"GOOGLE-EVENT-x1"})"},
         {"\"id\""}},
        {"timed and zoned, changed",
         "UID:GOOGLE-EVENT-x2\nDTSTART;TZID=Europe/Berlin:20240501T100000\nDURATION:PT90M\nSEQUENCE:3\n"
         "CLASS:PRIVATE\nTRANSP:TRANSPARENT\nLOCATION:Room",
         false,
         {R"("start":{"dateTime":"2024-05-01T10:00:00+02:00","timeZone":"Europe/Berlin"})",
          R"("end":{"dateTime":"2024-05-01T11:30:00+02:00","timeZone":"Europe/Berlin"})",
          R"("transparency":"transparent","location":"Room","visibility":"private","sequence":4)", R"("id":"x2"})"},
         {"\"iCalUID\""}},
        {"no end: the start again; a UID not ours gives no id", "UID:elsewhere\nDTSTART:20240501T100000Z", false,
         {R"("start":{"dateTime":"2024-05-01T10:00:00Z","timeZone":"UTC"},"end":{"dateTime":"2024-05-01T10:00:00Z")"},
         {"\"id\"", "\"iCalUID\""}},
        {"recurrence, exceptions once, floating in UTC",
         "UID:GOOGLE-EVENT-x3\nDTSTART:20240501T100000\nRRULE:FREQ=DAILY;COUNT=3\n"
         "EXDATE:20240502T100000\nEXDATE:20240502T100000\nEXDATE:20240503T100000",
         true,
         {R"("start":{"dateTime":"2024-05-01T07:00:00Z","timeZone":"UTC"})",
          R"("recurrence":["RRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20240502T100000\r\nEXDATE:20240503T100000\r\n"])"},
         {}},
        {"alarms to reminders, sounds to shared keys",
         "UID:GOOGLE-EVENT-x4\nDTSTART:20240501T100000Z\nCATEGORIES:Work\nURL:https://example.org/a\n"
         "X-TOSKAVELIN-LASTALARMACK:20240501T090000Z\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT10M\nX-TOSKAVELIN-ALARM-TYPE:alert\nATTACH:file:///s/bell.oga\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT1H\nX-TOSKAVELIN-ALARM-TYPE:email\nX-TOSKAVELIN-ALARM-NOSOUND:1\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nX-TOSKAVELIN-ALARM-TYPE:none\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:PT15M\nEND:VALARM",
         true,
         {R"("colorId":"11")",
          R"("reminders":{"useDefault":"false","overrides":[{"method":"popup","minutes":"10"},)"
          R"({"method":"email","minutes":"60"},{"method":"popup","minutes":"-15"}]})",
          shared + R"("Work","https://toskavelin.org/google/event#ack":"20240501T090000Z",)"
                   R"("https://toskavelin.org/google/event#url":"https://example.org/a",)"
                   R"("https://toskavelin.org/google/alarm#10":"file:///s/bell.oga",)"
                   R"("https://toskavelin.org/google/alarm#60":"<NOSOUND>"}})"},
         {"alarm#5"}},
        {"two categories take no colour; no categories none either",
         "UID:GOOGLE-EVENT-x5\nDTSTART:20240501T100000Z\nCATEGORIES:Work\nCATEGORIES:Home\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nX-TOSKAVELIN-ALARM-TYPE:none\nEND:VALARM",
         true, {shared + R"("Work;Home"}})", R"("reminders":{"useDefault":"false"})"}, {"colorId"}},
        {"no categories, no colour", "UID:GOOGLE-EVENT-x6\nDTSTART:20240501T100000Z", true, {}, {"colorId"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        icalcomponent* vevent = Vevent(test.vevent);
        ASSERT_NE(vevent, nullptr);
        const std::string body = Convert::ToGoogleEventComponent(vevent, &handler, test.isNew, settings);
        icalcomponent_free(vevent);
        // The body is written with line breaks and an indent of three spaces. That is checked once
        // here, and then the text is parsed and written compactly, so that the pieces do not
        // depend on the layout.
        EXPECT_NE(body.find("\n   \""), std::string::npos) << "styled:\n" << body;
        wxArrayString errors;
        const std::string compact = CJSONValue::Parse(body, &errors).Write();
        EXPECT_TRUE(errors.IsEmpty());
        for (const std::string& piece : test.has)
            EXPECT_NE(compact.find(piece), std::string::npos) << piece << "\n" << compact;
        for (const std::string& piece : test.hasNot)
            EXPECT_EQ(compact.find(piece), std::string::npos) << piece << "\n" << compact;
        // These members must be missing from each body, whatever the row.
        for (const char* member : {"\"status\"", "\"attendees\"", "\"organizer\"", "\"conferenceData\""})
            EXPECT_EQ(compact.find(member), std::string::npos);
    }
}

// ---- Both ways ------------------------------------------------------------------------------

TEST(GoogleEventRoundTrip, WhatTheUserGaveComesBack)
{
    CScopedTimeZone tz("Europe/Helsinki");
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    const GoogleCalendarSettings settings = Settings();
    // Between them the three events take the different routes for categories and sounds: Home and
    // Garden travel as shared text, Work as a colour, the silent alarm and the sound file as
    // shared keys named by minutes. A change to one direction of the conversion alone breaks one
    // of these.
    const char* const cases[] = {
        "UID:GOOGLE-EVENT-r1\nSUMMARY:Zoned weekly\nDTSTART;TZID=Europe/Berlin:20240501T100000\n"
        "DTEND;TZID=Europe/Berlin:20240501T113000\nRRULE:FREQ=WEEKLY;COUNT=4\n"
        "EXDATE;TZID=Europe/Berlin:20240508T100000\nCATEGORIES:Home\nCATEGORIES:Garden\n"
        "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT15M\nX-TOSKAVELIN-ALARM-TYPE:popup\nEND:VALARM\n"
        "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT1440M\nX-TOSKAVELIN-ALARM-TYPE:email\nX-TOSKAVELIN-ALARM-NOSOUND:1\nEND:VALARM",
        "UID:GOOGLE-EVENT-r2\nSUMMARY:All day\nDTSTART;VALUE=DATE:20240501\nDTEND;VALUE=DATE:20240503\nCATEGORIES:Work",
        "UID:GOOGLE-EVENT-r3\nSUMMARY:UTC with sound\nDTSTART:20240501T100000Z\nDTEND:20240501T110000Z\n"
        "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT30M\nX-TOSKAVELIN-ALARM-TYPE:popup\nATTACH:file:///s/bell.oga\nEND:VALARM",
    };
    for (const char* source : cases)
    {
        SCOPED_TRACE(source);
        icalcomponent* original = Vevent(source);
        ASSERT_NE(original, nullptr);
        // The event is written as a changed one because only then does the body carry an id. A new
        // event's body has iCalUID instead, and reading it back would be refused for the missing
        // id.
        const std::string body = Convert::ToGoogleEventComponent(original, &handler, false, settings);
        const CJSONValue event = CJSONValue::Parse(body);
        icalcomponent* back = Convert::ToIcalEventComponent(event, &handler, "cal1", settings, "Europe/Berlin", CJSONValue());
        ASSERT_NE(back, nullptr) << body;
        // The values of one kind are joined line by line in their order, so a lost, added or
        // reordered category makes the texts differ.
        for (icalproperty_kind kind : {ICAL_UID_PROPERTY, ICAL_SUMMARY_PROPERTY, ICAL_RRULE_PROPERTY,
                                       ICAL_CATEGORIES_PROPERTY})
        {
            std::string before, after;
            for (icalproperty* p = icalcomponent_get_first_property(original, kind); p;
                 p = icalcomponent_get_next_property(original, kind))
                before += icalproperty_get_value_as_string(p) + std::string("\n");
            for (icalproperty* p = icalcomponent_get_first_property(back, kind); p;
                 p = icalcomponent_get_next_property(back, kind))
                after += icalproperty_get_value_as_string(p) + std::string("\n");
            EXPECT_EQ(before, after) << icalproperty_kind_to_string(kind);
        }
        // Times are not compared as text, because the same zone may come back under another TZID.
        // The moment and the zone are checked one after the other, on the first property of each
        // kind.
        for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_EXDATE_PROPERTY})
        {
            icalproperty* a = icalcomponent_get_first_property(original, kind);
            icalproperty* b = icalcomponent_get_first_property(back, kind);
            // A property must be present on both sides or on neither. Only the first event has an
            // EXDATE; for the others both pointers are null and the kind is skipped.
            ASSERT_EQ(a == nullptr, b == nullptr) << icalproperty_kind_to_string(kind);
            if (!a)
                continue;
            // Going through the property's value lets one accessor serve DTSTART, DTEND and
            // EXDATE.
            icaltimetype ta = icalvalue_get_datetime(icalproperty_get_value(a));
            icaltimetype tb = icalvalue_get_datetime(icalproperty_get_value(b));
            EXPECT_EQ(icaltime_compare(ta, tb), 0) << icalproperty_kind_to_string(kind);
            icalparameter* za = icalproperty_get_first_parameter(a, ICAL_TZID_PARAMETER);
            icalparameter* zb = icalproperty_get_first_parameter(b, ICAL_TZID_PARAMETER);
            // UTC times and plain dates have no TZID, and the way through Google must not give
            // them one.
            ASSERT_EQ(za == nullptr, zb == nullptr) << icalproperty_kind_to_string(kind);
            if (za)
            {
                // Both names are looked up first, so the plain "Europe/Berlin" of the fixture
                // equals the longer TZID of a builtin zone.
                EXPECT_EQ(Toskavelin_FindTimeZone(icalparameter_get_tzid(za)),
                          Toskavelin_FindTimeZone(icalparameter_get_tzid(zb)));
            }
        }
        // Each alarm becomes one line: trigger in seconds, type, silent mark and sound URL. The
        // silent one of the first event reads "-86400 email 1". Using seconds makes -PT1440M equal
        // to any other spelling of one day, and joining the lines compares the number and order of
        // the alarms too.
        std::string alarmsBefore, alarmsAfter;
        for (auto [component, text] : {std::make_pair(original, &alarmsBefore), std::make_pair(back, &alarmsAfter)})
            for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
                 alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
            {
                *text += std::to_string(icaldurationtype_as_int(
                    icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)).duration));
                *text += " " + std::string(Convert::GetXProperty(alarm, "X-TOSKAVELIN-ALARM-TYPE").utf8_str());
                *text += " " + std::string(Convert::GetXProperty(alarm, "X-TOSKAVELIN-ALARM-NOSOUND").utf8_str());
                // An alarm without a sound has no ATTACH, and the null pointer then adds nothing
                // to the line.
                icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
                *text += attach ? std::string(" ") + icalattach_get_url(icalproperty_get_attach(attach)) : "";
                *text += "\n";
            }
        EXPECT_EQ(alarmsBefore, alarmsAfter);
        icalcomponent_free(original);
        icalcomponent_free(back);
    }
}
// ---- Tasks ----------------------------------------------------------------------------------

TEST(GoogleTaskConvert, TasksToVtodosAndBack)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "Google Calendar (v3)");
    const struct
    {
        const char* name;
        const char* json;
        // The kept rows show what is changed on the way: a due time at midnight UTC becomes a
        // plain date, the parent's id gains the GOOGLE-TASK- prefix, and a deleted task is marked
        // cancelled in the Google status while its own STATUS stays as sent.
        std::vector<const char*> has;   // content lines (or pieces) of the VTODO; empty: none made
        // Every line listed must have been logged. A missing id, for example, expects its specific
        // message as well as the general one about failed parsing.
        std::vector<const char*> logged;
        // The whole body is compared, so it also shows what is not sent back: the position, parent
        // and updated time of the first task are absent. In the second row the notes arrive with
        // one extra layer of escapes; after it is undone, "\n" is a real line break, and the body
        // returns with only JSON's own escaping.
        const char* body;                // the upload body back, compact; nullptr: not checked
    } cases[] = {
        {"completed, due at midnight UTC",
         R"({"id":"t1","title":"Buy","status":"completed","completed":"2024-05-02T08:30:00.000Z",)"
         R"("due":"2024-05-03T00:00:00.000Z","updated":"2024-05-02T08:31:00.000Z","position":"0001","parent":"t0"})",
         {"UID:GOOGLE-TASK-t1", "SUMMARY:Buy", "STATUS:COMPLETED", "COMPLETED:20240502T083000Z", "DUE;VALUE=DATE:20240503",
          "LAST-MODIFIED:20240502T083100Z", "X-TOSKAVELIN-TASK-POSITION:0001", "RELATED-TO:GOOGLE-TASK-t0",
          "X-TOSKAVELIN-GOOGLE-EDIT:L1|https://www.googleapis.com/tasks/v1/lists/L1/tasks/t1"},
         {},
         R"({"title":"Buy","status":"completed","completed":"2024-05-02T08:30:00.000Z","due":"2024-05-03T00:00:00.000Z","id":"t1"})"},
        {"notes without a title; escapes undone", R"({"id":"t2","title":"","notes":"one\\ntwo \\\"q\\\" a\\\\b"})",
         {"DESCRIPTION:one\\ntwo \"q\" a\\\\b"}, {}, R"({"notes":"one\ntwo \"q\" a\\b","status":"needsAction","id":"t2"})"},
        {"deleted", R"({"id":"t3","title":"Gone","deleted":true,"status":"needsAction"})",
         {"X-TOSKAVELIN-GOOGLE-STATUS:cancelled", "STATUS:NEEDS-ACTION"}, {}, nullptr},
        {"neither title nor notes", R"({"id":"t4","title":""})", {}, {"Parsing of the Google event failed."}, nullptr},
        {"no id", R"({"title":"x"})", {}, {"Unable to create the task because the ID is missing.",
                                          "Parsing of the Google event failed."}, nullptr},
        {"a due time that cannot be read", R"({"id":"t5","title":"x","due":"2024"})", {},
         {"Unknown time format: 2024", "Parsing of the Google event failed."}, nullptr},
        {"a member of the wrong type", R"({"id":"t6","title":"x","due":{"date":"2024-05-01"}})", {}, {"wrong type (due)"},
         nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        recorder.Clear();
        icalcomponent* todo = CGoogleTasksConvert::ToIcalTaskComponent(CJSONValue::Parse(std::string(test.json)), &handler, "L1");
        // The log is checked before the row is split into made and refused, so it applies to both.
        for (const char* line : test.logged)
            EXPECT_TRUE(recorder.Logged(line)) << line;
        if (test.has.empty())
        {
            EXPECT_EQ(todo, nullptr);
            if (todo)
                icalcomponent_free(todo);
            continue;
        }
        ASSERT_NE(todo, nullptr);
        const std::string text = UnfoldedIcal(todo);
        // An empty title must lead to no SUMMARY at all. The row that has only notes depends on
        // this, and it holds for the other tasks as well.
        EXPECT_EQ(text.find("SUMMARY:\r\n"), std::string::npos) << text;
        for (const char* piece : test.has)
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        if (test.body)
        {
            // Passing false asks for a changed task, whose id is the UID without its prefix:
            // GOOGLE-TASK-t1 goes out as "t1".
            EXPECT_EQ(CJSONValue::Parse(CGoogleTasksConvert::ToGoogleTaskComponent(todo, &handler, false)).Write(),
                      test.body);
        }
        icalcomponent_free(todo);
    }

    // Out only: a floating due time keeps its wall clock without "Z"; a new task has no id.
    icalcomponent* todo = Vevent("UID:GOOGLE-TASK-t7\nSUMMARY:Call\nDUE:20240501T100000\nSTATUS:COMPLETED");
    ASSERT_NE(todo, nullptr);
    // The UID would yield the id t7, but the flag for a new task leaves it out. STATUS alone is
    // enough for "completed"; as there is no COMPLETED property, no completion time is written.
    EXPECT_EQ(CJSONValue::Parse(CGoogleTasksConvert::ToGoogleTaskComponent(todo, &handler, true)).Write(),
              R"({"title":"Call","status":"completed","due":"2024-05-01T10:00:00.000"})");
    icalcomponent_free(todo);
}
}   // namespace

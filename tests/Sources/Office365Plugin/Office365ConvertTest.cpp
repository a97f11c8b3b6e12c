// The Office 365 converter on small fixtures: Graph's wall-clock times with zone names both
// ways, events to VEVENTs and back with the program's extension, each read again from what it
// writes, recurrence patterns and ranges with the weekday shift between zones, and zoned times
// kept through a saved offline copy.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filename.h>

#include "MicrosoftConvertKit.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Office365Plugin/Office365Convert.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// The converter under test under a short name; the fixture below is spelled like the class without
// its leading C, so the two are easy to mix up.
typedef COffice365Convert Convert;

// The component's content lines, unfolded, joined by "\n", without BEGIN and END of the event;
// a TZID is shown by its zone's location, as the tests name zones.
std::string Lines(icalcomponent* component)
{
    // A refused event arrives here as a null pointer. It becomes the word "none", which the tables
    // expect for it, so the callers can compare the result without testing the pointer first.
    if (!component)
        return "none";
    std::string out;
    // Each line is taken by value because the TZID rewrite below changes it in place.
    for (std::string line : UnfoldedLines(component))
    {
        // The wrapper of the event is left out, but BEGIN:VALARM and END:VALARM stay, so an
        // expected text still shows which lines belong to the alarm.
        if (line == "BEGIN:VEVENT" || line == "END:VEVENT")
            continue;
        // The zone id stands between ";TZID=" (6 characters) and the colon that starts the value.
        // In "DTSTART;TZID=X:20261219T100000" tzid is 7, the id starts at 13 and is "X", and
        // everything from the colon on is put back unchanged after the zone's name.
        const size_t tzid = line.find(";TZID=");
        if (tzid != std::string::npos)
        {
            const size_t colon = line.find(':', tzid);
            const std::string id = line.substr(tzid + 6, colon - tzid - 6);
            icaltimezone* zone = Toskavelin_FindTimeZone(wxString::FromUTF8(id.c_str()));
            const char* location = zone ? icaltimezone_get_location(zone) : nullptr;
            // A zone that isn't found, or that has no location, keeps its raw id. The expected
            // text then differs visibly instead of the zone being lost.
            line = line.substr(0, tzid + 6) + (location ? location : id) + line.substr(colon);
        }
        // The separator goes in front of every line but the first, so the result has no newline at
        // its end and the expected texts must have none either.
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}


// The base supplies m_Handler, which is passed to the converter, and m_Recorder, where the tests
// look for what was logged. The recorder keeps its lines from one table row to the next, so loops
// that check the log must clear it themselves.
class Office365Convert : public CConvertFixture
{
protected:
    Office365Convert() : CConvertFixture("Work", "Office365") {}
};

TEST_F(Office365Convert, GraphTimesReadInTheirZoneAndWrittenInAnother)
{
    // Each row is a chain: the text is read, and the time that came out of it, not the text, is
    // then written in another zone. In the first row 10:11:12 UTC becomes 11:11:12 in Rome, one
    // hour ahead in December, and writing that in UTC gives 10:11:12 again. The fraction of a
    // second is dropped on the way.
    const struct
    {
        // A text with a date alone reads as a date even when allDay is false. The other way round,
        // allDay drops the clock time of a full text.
        const char* text;
        bool allDay;
        // The zone sent along with the time. Both Windows names such as "Romance Standard Time"
        // and location names such as "Europe/Berlin" are understood.
        const char* zone;
        // The user's own zone, "" for none. It matters for times sent as "UTC": without it, or
        // with a name that isn't known, they stay in UTC.
        const char* configured;
        // The form ShowTime gives: date, clock and zone location, "floating" for a time without a
        // zone, the date alone for an all-day value and "null" for a text that could not be read.
        const char* read;
        // Writing converts a time with a clock but leaves a date alone: 23:30 UTC on the 19th goes
        // out as 00:30 on the 20th in Rome, while the all-day 19th stays the 19th when written in
        // the Pacific zone. The floating 10:00 counts as UTC and so becomes 12:00 in Rome's summer
        // time.
        const char* writeZone;
        const char* written;   // nullptr: not written
        // The message that must be logged; nullptr demands that nothing is logged at all.
        const char* logged;
    } cases[] = {
        // "UTC" moves into the configured zone; a named zone keeps the digits.
        {"2026-12-19T10:11:12.1234567", false, "UTC", c_Romance, "2026-12-19T11:11:12 Europe/Rome", "UTC",
         "2026-12-19T10:11:12", nullptr},
        {"2026-12-19T10:11:12.1234567", false, c_Romance, c_Romance, "2026-12-19T10:11:12 Europe/Rome", c_Romance,
         "2026-12-19T10:11:12", nullptr},
        {"2026-12-19T10:11:12.1234567", false, c_Romance, "", "2026-12-19T10:11:12 Europe/Rome", "UTC",
         "2026-12-19T09:11:12", nullptr},
        {"2026-12-19T10:11:12Z", false, "UTC", "", "2026-12-19T10:11:12 UTC", c_Pacific, "2026-12-19T02:11:12",
         nullptr},
        {"2026-12-19T23:30:00", false, "UTC", "Mars Standard Time", "2026-12-19T23:30:00 UTC", c_Romance,
         "2026-12-20T00:30:00", nullptr},
        // Summer time on both sides.
        {"2026-07-01T10:00:00.0000000", false, c_Pacific, c_Romance, "2026-07-01T10:00:00 America/Tijuana",
         c_Romance, "2026-07-01T19:00:00", nullptr},
        {"2026-07-01T10:00:00.0000000", false, "Europe/Berlin", "", "2026-07-01T10:00:00 Europe/Berlin", "UTC",
         "2026-07-01T08:00:00", nullptr},
        // A zone nobody knows leaves the wall clock floating; a floating time goes out as UTC.
        {"2026-07-01T10:00:00", false, "Mars Standard Time", c_Romance, "2026-07-01T10:00:00 floating", c_Romance,
         "2026-07-01T12:00:00", nullptr},
        {"2026-12-19T00:00:00.0000000", true, c_Romance, c_Romance, "2026-12-19", c_Pacific, "2026-12-19T00:00:00",
         nullptr},
        {"2026-12-19", false, "UTC", c_Romance, "2026-12-19", "UTC", "2026-12-19T00:00:00", nullptr},
        {"2026-12", false, "UTC", "", "null", "UTC", nullptr, "Unknown time format: 2026-12"},
        {"2026-1x-19T10:00:00", false, "UTC", "", "null", "UTC", nullptr, "Unknown time format: 2026-1x-19"},
        {"2026-12-19T1a:00:00", false, "UTC", "", "null", "UTC", nullptr, "Unknown time format: 2026-12-19T1a"},
        {"2026-13-19", false, "UTC", "", "null", "UTC", nullptr, "Unknown time format: 2026-13-19"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.text) + " " + test.zone);
        // Without this a message from an earlier row would fail the next row that expects silence.
        m_Recorder.Clear();
        const icaltimetype read = Convert::ParseTime(test.text, test.allDay, &m_Handler, test.zone, test.configured);
        EXPECT_EQ(ShowTime(read), test.read);
        // The rows without a written text are those whose time could not be read, so there is no
        // time to format.
        if (test.written)
        {
            EXPECT_EQ(Convert::FormatTime(read, test.writeZone), test.written);
        }
        // Checked in both directions: an expected message must come, and a row without one must
        // leave the log empty, so a new warning on good input fails as well.
        EXPECT_EQ(test.logged != nullptr, !m_Recorder.LogLines().empty());
        if (test.logged)
        {
            EXPECT_TRUE(m_Recorder.Logged(test.logged));
        }
    }
}

// Graph events as the service sends them, and what the store gets.
const struct EventCase
{
    const char* name;
    // Raw strings, so "\n" inside the JSON stays an escape for the JSON parser and does not become
    // a line break here. In the first row the empty category and the attendee without an address
    // are dropped, and a response that isn't known leaves the attendee without PARTSTAT.
    const char* json;
    // The zone that times sent as "UTC" are moved into. All-day values are not moved: midnight UTC
    // on 19 December stays 19 December, although it is already 01:00 in Rome.
    const char* configured;
    // Compared as one string with what Lines gives, so the order of the properties counts: a
    // converter that adds them in another order fails here though the event means the same.
    // Reminder minutes become a negative TRIGGER, 15 giving -PT15M and 0 giving PT0S. The url of
    // the program's extension wins over the meeting's link, which is used when the extension has
    // none.
    const char* ical;   // "none": no component
    // Members of the wrong type are passed over silently: in the F1 row the start, which is a
    // plain string, logs nothing, while the end is an object whose dateTime cannot be read and
    // does log.
    const char* logged;
} c_EventCases[] = {
    {"everything",
     R"({"id":"AAMk-1_x=","subject":"Review","isAllDay":false,
         "start":{"dateTime":"2026-12-19T10:00:00.0000000","timeZone":"Romance Standard Time"},
         "end":{"dateTime":"2026-12-19T11:30:00.0000000","timeZone":"Romance Standard Time"},
         "body":{"contentType":"text","content":"Agenda:\nall"},"bodyPreview":"Agenda",
         "lastModifiedDateTime":"2026-12-18T08:09:10.1234567Z","sensitivity":"private","showAs":"free",
         "categories":["Work","","Blue"],"location":{"displayName":"Room 4"},
         "extensions":[{"extensionName":"Net.Toskavelin","alarm":"file:///sounds/bell.ogg",
                        "ack":"20261219T085000Z","url":"https://example.org/review"}],
         "onlineMeeting":{"joinUrl":"https://teams.example/join"},
         "isReminderOn":true,"reminderMinutesBeforeStart":15,
         "attendees":[{"emailAddress":{"address":"ann@example.org","name":"Ann"},"status":{"response":"accepted"}},
                      {"emailAddress":{"address":"bob@example.org"},"status":{"response":"declined"}},
                      {"emailAddress":{"address":"cy@example.org"},"status":{"response":"tentativelyAccepted"}},
                      {"emailAddress":{"address":"di@example.org"},"status":{"response":"notResponded"}},
                      {"emailAddress":{"address":"ed@example.org"},"status":{"response":"none"}},
                      {"emailAddress":{"address":"fay@example.org"},"status":{"response":"organizer"}},
                      {"emailAddress":{"address":"gus@example.org"},"status":{"response":"odd"}},
                      {"emailAddress":{"name":"No address"}}]})",
     c_Romance,
     "SUMMARY:Review\n"
     "DTSTART;TZID=Europe/Rome:20261219T100000\n"
     "DTEND;TZID=Europe/Rome:20261219T113000\n"
     "DESCRIPTION:Agenda:\\nall\n"
     "LAST-MODIFIED:20261218T080910Z\n"
     "CLASS:PRIVATE\n"
     "TRANSP:TRANSPARENT\n"
     "CATEGORIES:Work\n"
     "CATEGORIES:Blue\n"
     "LOCATION:Room 4\n"
     "X-TOSKAVELIN-LASTALARMACK:20261219T085000Z\n"
     "URL:https://example.org/review\n"
     "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.org\n"
     "ATTENDEE;PARTSTAT=DECLINED:mailto:bob@example.org\n"
     "ATTENDEE;PARTSTAT=TENTATIVE:mailto:cy@example.org\n"
     "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:di@example.org\n"
     "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:ed@example.org\n"
     "ATTENDEE;ROLE=CHAIR:mailto:fay@example.org\n"
     "ATTENDEE:mailto:gus@example.org\n"
     "UID:OFFICE365-EVENT-AAMk-1_x=\n"
     "BEGIN:VALARM\n"
     "ACTION:AUDIO\n"
     "TRIGGER:-PT15M\n"
     "ATTACH:file:///sounds/bell.ogg\n"
     "END:VALARM",
     nullptr},
    {"UTC times, all-day and reminders",
     R"({"id":"B1","isAllDay":true,"start":{"dateTime":"2026-12-19T00:00:00.0000000","timeZone":"UTC"},
         "end":{"dateTime":"2026-12-20T00:00:00.0000000","timeZone":"UTC"},"sensitivity":"normal","showAs":"busy",
         "extensions":[{"extensionName":"Net.Toskavelin","alarm":"<NOSOUND>"}],
         "onlineMeeting":{"joinUrl":"https://teams.example/join"},"isReminderOn":true,"reminderMinutesBeforeStart":0})",
     c_Romance,
     "DTSTART;VALUE=DATE:20261219\n"
     "DTEND;VALUE=DATE:20261220\n"
     "CLASS:PUBLIC\n"
     "TRANSP:OPAQUE\n"
     "URL:https://teams.example/join\n"
     "UID:OFFICE365-EVENT-B1\n"
     "BEGIN:VALARM\n"
     "ACTION:AUDIO\n"
     "TRIGGER:PT0S\n"
     "X-TOSKAVELIN-ALARM-NOSOUND:1\n"
     "END:VALARM",
     nullptr},
    {"a UTC start moves into the configured zone; no end",
     R"({"id":"C1","subject":"","start":{"dateTime":"2026-12-19T10:11:12.1234567","timeZone":"UTC"},
         "sensitivity":"confidential","isReminderOn":false,"reminderMinutesBeforeStart":15})",
     c_Romance, "DTSTART;TZID=Europe/Rome:20261219T111112\nUID:OFFICE365-EVENT-C1", nullptr},
    {"a formatted body shows its preview, not to be written back",
     R"({"id":"D1","body":{"contentType":"html","content":"<b>Hi</b>"},"bodyPreview":"Hi"})", "",
     "DESCRIPTION:Hi\nX-TOSKAVELIN-DISABLE-DESCRIPTION:1\nUID:OFFICE365-EVENT-D1", nullptr},
    {"a formatted body made from text may be written back",
     R"({"id":"D2","body":{"contentType":"html","content":"<!-- converted from text --><p>Hi</p>"},
         "bodyPreview":"Hi"})",
     "", "DESCRIPTION:Hi\nUID:OFFICE365-EVENT-D2", nullptr},
    {"another application's extension hides ours",
     R"({"id":"E1","extensions":[{"extensionName":"Com.Other","url":"https://other.example"},
                                 {"extensionName":"Net.Toskavelin","url":"https://ours.example"}],
         "onlineMeeting":{"joinUrl":"https://teams.example/join"}})",
     "", "URL:https://teams.example/join\nUID:OFFICE365-EVENT-E1", "The extension is unknown."},
    {"no id", R"({"subject":"Lost"})", "", "none", "Unable to create the event because the ID is missing."},
    {"empty id", R"({"id":"","subject":"Lost"})", "", "none", "Unable to create the event because the ID is missing."},
    {"null id", R"({"id":null,"subject":"Lost"})", "", "none", "Unable to create the event because the ID is missing."},
    {"an id that is a path", R"({"id":"../../me/drive","subject":"Lost"})", "", "none",
     "Unable to create the event because the ID is not valid"},
    {"members of the wrong form", R"({"id":"F1","subject":7,"start":"soon","end":{"dateTime":"x"},"categories":"Work",
         "attendees":{"a":1},"extensions":"ours","location":[1],"body":{"contentType":"text"}})",
     "", "UID:OFFICE365-EVENT-F1", "Unknown time format: x"},
    {"not an object", R"([1,2])", "", "none", "Unable to create the event because the ID is missing."},
};

TEST_F(Office365Convert, GraphEventsToVevents)
{
    for (const auto& test : c_EventCases)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        // An event without a usable id gives a null pointer. The id becomes part of the UID by
        // which the event is found again, so there is nothing to store without it.
        icalcomponent* component = Convert::ToIcalEventComponent(Json(test.json), &m_Handler, test.configured);
        // Lines accepts null, so refused and converted events go through the same comparison.
        EXPECT_EQ(Lines(component), test.ical);
        EXPECT_EQ(test.logged != nullptr, !m_Recorder.LogLines().empty());
        if (test.logged)
        {
            EXPECT_TRUE(m_Recorder.Logged(test.logged));
        }
        // The caller owns the component. The checks above are EXPECTs, which carry on after a
        // failure, so this is reached for failing rows too.
        if (component)
            icalcomponent_free(component);
    }
}

TEST_F(Office365Convert, VeventsToUploadBodies)
{
    // Each row gives an event and the exact body uploaded for it. All-day ends are exclusive: an
    // end on the start's own day, or none, is sent as midnight of the following day, so 31
    // December ends on 1 January 2027. A timed event without an end gets its start as the end, and
    // DURATION:PT45M from 10:00 UTC ends at 10:45, which is 02:45 in the Pacific zone.
    const struct
    {
        const char* name;
        // When there are several alarms the first one gives the reminder, and its sign is turned
        // round: -PT1H30M is 90 minutes before the start, PT5M is -5. A trigger at a fixed date
        // and time is sent as 0. An alarm without a trigger leaves out both reminder members,
        // whereas no alarm at all sends isReminderOn as false.
        const char* ical;
        // A changed event carries its id, which is the UID without the "OFFICE365-EVENT-" prefix,
        // and states "recurrence":null when it has no rule. A new event has neither member.
        bool isNew;
        // Times are converted to this zone and labelled with it; "" sends them in UTC, so 10:00 in
        // Rome goes out as 09:00 in December.
        const char* configured;
        // The compact text is compared whole, so the order of the members counts too. The
        // extension is listed in every row, even when it has nothing to hold but its name.
        const char* json;
        const char* logged;
    } cases[] = {
        {"everything, a changed event: no repetition is sent as null",
         "UID:OFFICE365-EVENT-AAMk-1\nSUMMARY:Review\nDESCRIPTION:Agenda\nDTSTART;TZID=Europe/Rome:20261219T100000\n"
         "DTEND;TZID=Europe/Rome:20261219T113000\nLOCATION:Room 4\nCLASS:PRIVATE\nTRANSP:TRANSPARENT\n"
         "CATEGORIES:Work\nCATEGORIES:Blue\nURL:https://example.org/review\n"
         "X-TOSKAVELIN-LASTALARMACK:20261219T085000Z\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT1H30M\nATTACH:file:///sounds/bell.ogg\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT5M\nEND:VALARM",
         false, c_Romance,
         R"({"subject":"Review","body":{"contentType":"text","content":"Agenda"},)"
         R"("start":{"dateTime":"2026-12-19T10:00:00","timeZone":"Romance Standard Time"},)"
         R"("end":{"dateTime":"2026-12-19T11:30:00","timeZone":"Romance Standard Time"},"isAllDay":false,)"
         R"("location":{"displayName":"Room 4"},"sensitivity":"private","showAs":"free","categories":["Work","Blue"],)"
         R"("isReminderOn":true,"reminderMinutesBeforeStart":90,"recurrence":null,"id":"AAMk-1",)"
         R"("extensions":[{"@odata.type":"microsoft.graph.openTypeExtension","extensionName":"Net.Toskavelin",)"
         R"("url":"https://example.org/review","ack":"20261219T085000Z","alarm":"file:///sounds/bell.ogg"}]})",
         nullptr},
        {"a new event: no id, no recurrence member; times in UTC without a configured zone",
         "UID:local-1\nSUMMARY:New\nDTSTART;TZID=Europe/Rome:20261219T100000\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:PT5M\nX-TOSKAVELIN-ALARM-NOSOUND:1\nEND:VALARM",
         true, "",
         R"({"subject":"New","start":{"dateTime":"2026-12-19T09:00:00","timeZone":"UTC"},)"
         R"("end":{"dateTime":"2026-12-19T09:00:00","timeZone":"UTC"},"isAllDay":false,"categories":[],)"
         R"("isReminderOn":true,"reminderMinutesBeforeStart":-5,)"
         R"("extensions":[{"@odata.type":"microsoft.graph.openTypeExtension","extensionName":"Net.Toskavelin",)"
         R"("alarm":"<NOSOUND>"}]})",
         nullptr},
        {"all-day with an end on its start; a preview is never written back; confidential",
         "UID:OFFICE365-EVENT-B1\nDTSTART;VALUE=DATE:20261219\nDTEND;VALUE=DATE:20261219\nDESCRIPTION:Hi\n"
         "X-TOSKAVELIN-DISABLE-DESCRIPTION:1\nCLASS:CONFIDENTIAL\nTRANSP:OPAQUE\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER;VALUE=DATE-TIME:20261218T090000Z\nEND:VALARM",
         false, c_Romance,
         R"({"start":{"dateTime":"2026-12-19T00:00:00","timeZone":"Romance Standard Time"},)"
         R"("end":{"dateTime":"2026-12-20T00:00:00","timeZone":"Romance Standard Time"},"isAllDay":true,)"
         R"("showAs":"busy","categories":[],"isReminderOn":true,"reminderMinutesBeforeStart":0,"recurrence":null,)"
         R"("id":"B1","extensions":[{"@odata.type":"microsoft.graph.openTypeExtension",)"
         R"("extensionName":"Net.Toskavelin"}]})",
         nullptr},
        {"all-day without an end; an alarm without trigger writes no reminder",
         "UID:OFFICE365-EVENT-B2\nDTSTART;VALUE=DATE:20261231\nBEGIN:VALARM\nACTION:DISPLAY\nEND:VALARM", false,
         c_Romance,
         R"({"start":{"dateTime":"2026-12-31T00:00:00","timeZone":"Romance Standard Time"},)"
         R"("end":{"dateTime":"2027-01-01T00:00:00","timeZone":"Romance Standard Time"},"isAllDay":true,)"
         R"("categories":[],"recurrence":null,"id":"B2","extensions":[{"@odata.type":)"
         R"("microsoft.graph.openTypeExtension","extensionName":"Net.Toskavelin"}]})",
         nullptr},
        {"a duration gives the end; a UTC start goes out in the configured zone",
         "UID:OFFICE365-EVENT-B3\nDTSTART:20261219T100000Z\nDURATION:PT45M", false, c_Pacific,
         R"({"start":{"dateTime":"2026-12-19T02:00:00","timeZone":"Pacific Standard Time"},)"
         R"("end":{"dateTime":"2026-12-19T02:45:00","timeZone":"Pacific Standard Time"},"isAllDay":false,)"
         R"("categories":[],"isReminderOn":false,"recurrence":null,"id":"B3","extensions":[{"@odata.type":)"
         R"("microsoft.graph.openTypeExtension","extensionName":"Net.Toskavelin"}]})",
         nullptr},
        {"a changed event that was never on the service", "UID:local-2\nSUMMARY:x", false, "",
         R"({"subject":"x","isAllDay":false,"categories":[],"isReminderOn":false,"recurrence":null,)"
         R"("extensions":[{"@odata.type":"microsoft.graph.openTypeExtension","extensionName":"Net.Toskavelin"}]})",
         "The event is missing an UID."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        icalcomponent* component = Vevent(test.ical);
        // The converter would otherwise be given a null event, so a fixture that does not parse
        // ends the test here.
        ASSERT_NE(component, nullptr);
        const CJSONValue body = Convert::ToOffice365EventComponent(component, &m_Handler, test.isNew, test.configured);
        EXPECT_EQ(Compact(body), test.json);
        EXPECT_EQ(test.logged != nullptr, !m_Recorder.LogLines().empty());
        if (test.logged)
        {
            EXPECT_TRUE(m_Recorder.Logged(test.logged));
        }
        // The request bytes are the styled text of the same value.
        const std::string bytes = Convert::JsonToMemoryBuffer(body);
        // Styled text opens with a brace, a line break and three spaces before the first member.
        // The failing bytes are added to the message because the position alone says nothing.
        EXPECT_NE(bytes.find("{\n   \""), std::string::npos) << bytes;
        // Parsing the bytes again and compacting them must give the same text, which shows that
        // the layout changes neither the values nor the order of the members.
        EXPECT_EQ(Compact(Json(bytes.c_str())), test.json);
        icalcomponent_free(component);
    }
}

// What the service keeps of an upload comes back as it was given.
TEST_F(Office365Convert, EachEventReadsBackFromWhatItWrites)
{
    // The input has to be in the very form a read produces, since both sides are compared line by
    // line. That is why UID comes after the properties, with the alarm last, and why the third
    // event has a DTEND equal to its DTSTART: without it the upload would fill in that end, and
    // the read would show a line the input lacks.
    const struct
    {
        const char* ical;
        // Must be the zone the event's times are in. Another zone would bring them back at the
        // same moment but with a different TZID and clock, and the lines would no longer match.
        // The UNTIL of the last row also depends on it: 21:59:59 UTC is 23:59:59 in Rome's summer
        // time, which is how an end date of 21 June 2027 reads.
        const char* configured;
    } cases[] = {
        {"SUMMARY:Review\nDTSTART;TZID=Europe/Rome:20261219T100000\nDTEND;TZID=Europe/Rome:20261219T113000\n"
         "DESCRIPTION:Two\\nlines\nCLASS:PRIVATE\nTRANSP:TRANSPARENT\nCATEGORIES:Work\nCATEGORIES:Blue\n"
         "LOCATION:Room 4\nX-TOSKAVELIN-LASTALARMACK:20261219T085000Z\nURL:https://example.org/review\n"
         "UID:OFFICE365-EVENT-R1\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT15M\nATTACH:file:///sounds/bell.ogg\n"
         "END:VALARM",
         c_Romance},
        {"SUMMARY:Day\nDTSTART;VALUE=DATE:20261219\nDTEND;VALUE=DATE:20261221\nCLASS:PUBLIC\nTRANSP:OPAQUE\n"
         "UID:OFFICE365-EVENT-R2\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-P1D\nX-TOSKAVELIN-ALARM-NOSOUND:1\n"
         "END:VALARM",
         c_Pacific},
        {"DTSTART;TZID=America/Tijuana:20260701T100000\nDTEND;TZID=America/Tijuana:20260701T100000\n"
         "RRULE:FREQ=WEEKLY;COUNT=5;BYDAY=WE,FR\nUID:OFFICE365-EVENT-R3",
         c_Pacific},
        {"DTSTART;TZID=Europe/Rome:20261221T003000\nDTEND;TZID=Europe/Rome:20261221T013000\n"
         "RRULE:FREQ=MONTHLY;UNTIL=20270621T215959Z;INTERVAL=2;BYDAY=-1MO\nUID:OFFICE365-EVENT-R4",
         c_Romance},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.ical);
        icalcomponent* component = Vevent(test.ical);
        ASSERT_NE(component, nullptr);
        // Sent as a changed event because a new one has no id in its body, and the read below
        // refuses an event without an id.
        const CJSONValue body = Convert::ToOffice365EventComponent(component, &m_Handler, false, test.configured);
        // The service answers with the event as stored, its extension attached.
        icalcomponent* read = Convert::ToIcalEventComponent(Json(Convert::JsonToMemoryBuffer(body).c_str()),
                                                            &m_Handler, test.configured);
        // If the read gave null, Lines shows "none" for it, so the row fails with a readable
        // difference and does not crash.
        EXPECT_EQ(Lines(read), Lines(component));
        if (read)
            icalcomponent_free(read);
        icalcomponent_free(component);
    }
}

// Repetitions read from Graph, and written back in a zone.
TEST_F(Office365Convert, RecurrenceBothWaysWithTheWeekdayShift)
{
    // A row with graph text is read into an RRULE, and that same RRULE is then written back. An
    // end date becomes the last second of that day in the pattern's zone, put in UTC: 31 January
    // 2027 in Rome ends at 23:59:59 local time, which is 22:59:59Z. For an all-day series UNTIL
    // stays a plain date.
    const struct
    {
        const char* name;
        // The start decides more than the first day. It tells how far the weekdays move when the
        // pattern is in another zone, and for absolute patterns it supplies the day and month,
        // which the RRULE itself does not carry.
        const char* start;        // DTSTART line
        const char* graph;        // the "recurrence" read; nullptr: rrule is the input
        // libical's own text of the rule: an interval of 1 is the default and is left out, and
        // COUNT or UNTIL stands before INTERVAL and BYDAY.
        const char* rrule;        // RRULE read (or given); "" none
        // The weekday shift is undone here. With Monday 00:30 in Rome, BYDAY=MO,SU written in UTC
        // becomes sunday and saturday, and startDate moves from the 21st to the 20th. At the turn
        // of the year the day numbers are 1 and 31, so the shift cannot be taken from their plain
        // difference; it is still one day.
        const char* writeZone;
        // endDate is the day on which UNTIL falls in this zone: 05:00 UTC on 10 January is 21:00
        // on the 9th in the Pacific zone, so the 9th is written.
        const char* written;      // "recurrence" written; "" none
        const char* logged;
    } cases[] = {
        {"daily without end", "DTSTART;TZID=Europe/Rome:20261221T100000",
         R"({"pattern":{"type":"daily","interval":3},"range":{"type":"noEnd","startDate":"2026-12-21",
             "recurrenceTimeZone":"Romance Standard Time"}})",
         "FREQ=DAILY;INTERVAL=3", c_Romance,
         R"({"pattern":{"interval":3,"type":"daily"},"range":{"startDate":"2026-12-21",)"
         R"("recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        {"weekly with an end date: the end day's occurrence stays", "DTSTART;TZID=Europe/Rome:20261221T100000",
         R"({"pattern":{"type":"weekly","interval":2,"daysOfWeek":["monday","wednesday"]},
             "range":{"type":"endDate","endDate":"2027-01-31","recurrenceTimeZone":"Romance Standard Time"}})",
         "FREQ=WEEKLY;UNTIL=20270131T225959Z;INTERVAL=2;BYDAY=MO,WE", c_Romance,
         R"({"pattern":{"interval":2,"type":"weekly","daysOfWeek":["monday","wednesday"]},"range":{"startDate":)"
         R"("2026-12-21","recurrenceTimeZone":"Romance Standard Time","type":"endDate","endDate":"2027-01-31"}})",
         nullptr},
        {"an all-day series ends on a date", "DTSTART;VALUE=DATE:20261221",
         R"({"pattern":{"type":"weekly","interval":1,"daysOfWeek":["monday"]},
             "range":{"type":"endDate","endDate":"2027-01-31","recurrenceTimeZone":"UTC"}})",
         "FREQ=WEEKLY;UNTIL=20270131;BYDAY=MO", c_Romance,
         R"({"pattern":{"interval":1,"type":"weekly","daysOfWeek":["monday"]},"range":{"startDate":"2026-12-21",)"
         R"("recurrenceTimeZone":"Romance Standard Time","type":"endDate","endDate":"2027-01-31"}})",
         nullptr},
        {"second Thursday, numbered", "DTSTART;TZID=Europe/Rome:20261210T100000",
         R"({"pattern":{"type":"relativeMonthly","interval":1,"index":"second","daysOfWeek":["thursday"]},
             "range":{"type":"numbered","numberOfOccurrences":10,"recurrenceTimeZone":"Romance Standard Time"}})",
         "FREQ=MONTHLY;COUNT=10;BYDAY=2TH", c_Romance,
         R"({"pattern":{"interval":1,"type":"relativeMonthly","index":"second","daysOfWeek":["thursday"]},)"
         R"("range":{"startDate":"2026-12-10","recurrenceTimeZone":"Romance Standard Time","type":"numbered",)"
         R"("numberOfOccurrences":10}})",
         nullptr},
        {"last Friday; only the last of several days", "DTSTART;TZID=Europe/Rome:20261225T100000",
         R"({"pattern":{"type":"relativeMonthly","interval":1,"index":"last","daysOfWeek":["monday","friday"]},
             "range":{"type":"noEnd","recurrenceTimeZone":"Romance Standard Time"}})",
         "FREQ=MONTHLY;BYDAY=-1FR", c_Romance,
         R"({"pattern":{"interval":1,"type":"relativeMonthly","index":"last","daysOfWeek":["friday"]},)"
         R"("range":{"startDate":"2026-12-25","recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        {"every Friday of the month", "DTSTART;TZID=Europe/Rome:20261225T100000",
         R"({"pattern":{"type":"relativeMonthly","daysOfWeek":["friday"]}})", "FREQ=MONTHLY;BYDAY=FR", c_Romance,
         R"({"pattern":{"interval":1,"type":"relativeMonthly","daysOfWeek":["friday"]},)"
         R"("range":{"startDate":"2026-12-25","recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        {"absolute monthly takes the start's day", "DTSTART;TZID=Europe/Rome:20261215T100000",
         R"({"pattern":{"type":"absoluteMonthly","interval":1,"dayOfMonth":15},"range":{"type":"noEnd"}})",
         "FREQ=MONTHLY", c_Romance,
         R"({"pattern":{"interval":1,"type":"absoluteMonthly","month":12,"dayOfMonth":15},)"
         R"("range":{"startDate":"2026-12-15","recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        {"absolute yearly takes the start's day and month", "DTSTART;VALUE=DATE:20260704",
         R"({"pattern":{"type":"absoluteYearly","interval":1,"month":7,"dayOfMonth":4},
             "range":{"type":"numbered","numberOfOccurrences":3}})",
         "FREQ=YEARLY;COUNT=3", c_Pacific,
         R"({"pattern":{"interval":1,"type":"absoluteYearly","month":7,"dayOfMonth":4},)"
         R"("range":{"startDate":"2026-07-04","recurrenceTimeZone":"Pacific Standard Time","type":"numbered",)"
         R"("numberOfOccurrences":3}})",
         nullptr},
        {"relative yearly is not kept", "DTSTART;TZID=Europe/Rome:20261210T100000",
         R"({"pattern":{"type":"relativeYearly","interval":1,"index":"second","daysOfWeek":["thursday"],"month":12},
             "range":{"type":"noEnd"}})",
         "", c_Romance, "", "Unknown recurrence type: relativeYearly"},
        {"a broken end date gives no end", "DTSTART;TZID=Europe/Rome:20261221T100000",
         R"({"pattern":{"type":"daily"},"range":{"type":"endDate","endDate":"2027-1"}})", "FREQ=DAILY", c_Romance,
         R"({"pattern":{"interval":1,"type":"daily"},"range":{"startDate":"2026-12-21",)"
         R"("recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         "Unknown time format: 2027-1"},
        // Monday 00:30 in Rome is Sunday in UTC: a UTC pattern's Sunday is the start's Monday.
        {"the pattern's zone is a day behind", "DTSTART;TZID=Europe/Rome:20261221T003000",
         R"({"pattern":{"type":"weekly","interval":1,"daysOfWeek":["sunday","saturday"]},
             "range":{"type":"noEnd","recurrenceTimeZone":"UTC"}})",
         "FREQ=WEEKLY;BYDAY=MO,SU", "UTC",
         R"({"pattern":{"interval":1,"type":"weekly","daysOfWeek":["sunday","saturday"]},)"
         R"("range":{"startDate":"2026-12-20","recurrenceTimeZone":"UTC","type":"noEnd"}})",
         nullptr},
        {"written in the start's own zone nothing moves", "DTSTART;TZID=Europe/Rome:20261221T003000", nullptr,
         "FREQ=WEEKLY;BYDAY=MO,SU", c_Romance,
         R"({"pattern":{"interval":1,"type":"weekly","daysOfWeek":["monday","sunday"]},)"
         R"("range":{"startDate":"2026-12-21","recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        // Sunday 20:00 in Tijuana is Monday in UTC: a UTC pattern's Monday is the start's Sunday.
        {"the pattern's zone is a day ahead", "DTSTART;TZID=America/Tijuana:20261220T200000",
         R"({"pattern":{"type":"relativeMonthly","interval":1,"index":"third","daysOfWeek":["monday"]},
             "range":{"type":"noEnd","recurrenceTimeZone":"UTC"}})",
         "FREQ=MONTHLY;BYDAY=3SU", "UTC",
         R"({"pattern":{"interval":1,"type":"relativeMonthly","index":"third","daysOfWeek":["monday"]},)"
         R"("range":{"startDate":"2026-12-21","recurrenceTimeZone":"UTC","type":"noEnd"}})",
         nullptr},
        // Friday 1 January 00:30 in Rome is Thursday 31 December in UTC.
        {"a month boundary counts as one day", "DTSTART;TZID=Europe/Rome:20270101T003000",
         R"({"pattern":{"type":"weekly","interval":1,"daysOfWeek":["thursday"]},
             "range":{"type":"noEnd","recurrenceTimeZone":"UTC"}})",
         "FREQ=WEEKLY;BYDAY=FR", "UTC",
         R"({"pattern":{"interval":1,"type":"weekly","daysOfWeek":["thursday"]},)"
         R"("range":{"startDate":"2026-12-31","recurrenceTimeZone":"UTC","type":"noEnd"}})",
         nullptr},
        {"written only: the last day of the month", "DTSTART;TZID=Europe/Rome:20261231T100000", nullptr,
         "FREQ=MONTHLY;BYMONTHDAY=-1", c_Romance,
         R"({"pattern":{"interval":1,"type":"relativeMonthly","index":"last"},)"
         R"("range":{"startDate":"2026-12-31","recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        {"written only: an end in UTC is the zone's date", "DTSTART;TZID=America/Tijuana:20261231T100000", nullptr,
         "FREQ=DAILY;UNTIL=20270110T050000Z", c_Pacific,
         R"({"pattern":{"interval":1,"type":"daily"},"range":{"startDate":"2026-12-31",)"
         R"("recurrenceTimeZone":"Pacific Standard Time","type":"endDate","endDate":"2027-01-09"}})",
         nullptr},
        {"written only: an hourly rule has no pattern type", "DTSTART;TZID=Europe/Rome:20261231T100000", nullptr,
         "FREQ=HOURLY;INTERVAL=6", c_Romance,
         R"({"pattern":{"interval":6},"range":{"startDate":"2026-12-31",)"
         R"("recurrenceTimeZone":"Romance Standard Time","type":"noEnd"}})",
         nullptr},
        {"no repetition", "DTSTART;TZID=Europe/Rome:20261231T100000", nullptr, "", c_Romance, "", nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        icalcomponent* component = Vevent(test.start);
        ASSERT_NE(component, nullptr);
        // There are three kinds of row: Graph text to be read, a rule that is added directly for
        // the cases that are written only, and neither, which leaves an event that does not
        // repeat.
        if (test.graph)
            Convert::ReadRecurrence(Json(test.graph), component, &m_Handler, c_Romance);
        else if (*test.rrule)
            icalcomponent_add_property(component,
                                       icalproperty_new_rrule(icalrecurrencetype_from_string(test.rrule)));
        // Where the rule was given it is the input, so comparing it would only test libical.
        if (test.graph)
        {
            icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
            // One side is a std::string so that the characters are compared; two char pointers
            // would be compared by address. A missing RRULE counts as "", which is what the
            // relative yearly row expects after its pattern was refused.
            EXPECT_EQ(rrule ? icalproperty_get_value_as_string(rrule) : "", std::string(test.rrule));
        }
        EXPECT_EQ(test.logged != nullptr, !m_Recorder.LogLines().empty());
        if (test.logged)
        {
            EXPECT_TRUE(m_Recorder.Logged(test.logged));
        }

        // CreateRecurrence adds its member to an object the caller provides, so it can be tested
        // on an empty one without the rest of the upload.
        CJSONValue event = CJSONValue::NewObject();
        Convert::CreateRecurrence(event, component, test.writeZone);
        // Without an RRULE no member is added, hence the question before the access. The null that
        // a changed event sends is therefore not put there by CreateRecurrence.
        EXPECT_EQ(event.HasMember("recurrence") ? Compact(event["recurrence"]) : "", test.written);
        icalcomponent_free(component);
    }
}

// Graph's end date includes its day; libical's iterator shows which occurrences the store gets.
TEST_F(Office365Convert, AnEndDateKeepsTheOccurrencesOfItsDay)
{
    // Each series must reach 23 December, its end date, and stop before the 24th. The Rome row is
    // the tight one: its last occurrence at 23:00 lies just 59 minutes and 59 seconds before the
    // UNTIL of 22:59:59Z, so an end at the start of that day would lose it.
    const struct
    {
        const char* start;
        const char* zone;
        // Local clock times without a zone, as libical prints them; the all-day series prints
        // dates.
        std::vector<std::string> occurrences;
    } cases[] = {
        {"DTSTART;TZID=Europe/Rome:20261221T230000", c_Romance,
         {"20261221T230000", "20261222T230000", "20261223T230000"}},
        {"DTSTART;TZID=America/Tijuana:20261221T100000", c_Pacific,
         {"20261221T100000", "20261222T100000", "20261223T100000"}},
        {"DTSTART;VALUE=DATE:20261221", "UTC", {"20261221", "20261222", "20261223"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.start);
        icalcomponent* component = Vevent(test.start);
        // The second raw string ends with the quote that opens the zone's name, and the last piece
        // closes that quote and then the range and the whole object.
        const std::string graph = std::string(R"({"pattern":{"type":"daily","interval":1},"range":{"type":"endDate",)") +
                                  R"("endDate":"2026-12-23","recurrenceTimeZone":")" + test.zone + "\"}}";
        Convert::ReadRecurrence(Json(graph.c_str()), component, &m_Handler, test.zone);
        icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
        ASSERT_NE(rrule, nullptr);
        // The start keeps its zone. UNTIL is in UTC for the timed rows, so the iterator needs the
        // zone to compare it with local occurrences.
        const icaltimetype start = Convert::GetTime(component, ICAL_DTSTART_PROPERTY);
        icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), start);
        std::vector<std::string> seen;
        // libical signals the end of a series with a null time. The limit of 10 keeps a rule that
        // lost its UNTIL from running on forever, and as it is above the three expected entries
        // such a rule still fails the comparison. Each text is copied into the vector at once
        // because libical reuses the buffer it returns.
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && seen.size() < 10;
             t = icalrecur_iterator_next(it))
            seen.push_back(icaltime_as_ical_string(t));
        icalrecur_iterator_free(it);
        EXPECT_EQ(seen, test.occurrences);
        icalcomponent_free(component);
    }
}

// What a read puts into the offline copy comes back from its file in the same zone.
TEST_F(Office365Convert, ZonedTimesKeepTheirZoneThroughTheSavedOfflineCopy)
{
    CTempDir dir;
    const wxFileName file(dir.Path(), "Office365-Work-Offline.ics");
    // The event ends up with two zones on purpose: the start keeps its named Pacific zone, while
    // the end comes in UTC and moves into the configured Rome zone. The saved copy must therefore
    // keep two zones apart.
    icalcomponent* event = Convert::ToIcalEventComponent(
        Json(R"({"id":"Z1","subject":"Zoned",
                 "start":{"dateTime":"2026-07-01T10:00:00.0000000","timeZone":"Pacific Standard Time"},
                 "end":{"dateTime":"2026-12-19T10:11:12.1234567","timeZone":"UTC"},
                 "recurrence":{"pattern":{"type":"weekly","daysOfWeek":["wednesday"]},
                               "range":{"type":"endDate","endDate":"2026-12-30",
                                        "recurrenceTimeZone":"Pacific Standard Time"}}})"),
        &m_Handler, c_Romance);
    ASSERT_NE(event, nullptr);
    {
        // The block ends the life of the first copy before the file is opened again, so what the
        // second one returns can only come from the disk.
        COffline offline(file);
        offline.WriteComponent(event);
        ASSERT_TRUE(offline.SaveChanges(false));
    }
    // WriteComponent leaves the event with its caller, so the test frees it.
    icalcomponent_free(event);

    wxString saved;
    ASSERT_TRUE(wxFile(file.GetFullPath()).ReadAll(&saved));
    // An iCalendar file names a zone by its TZID and has to carry the definition with it. The
    // times checked below could still be right thanks to zones already loaded in this process, so
    // the file's text is looked at as well.
    EXPECT_TRUE(saved.Contains("BEGIN:VTIMEZONE")) << saved;

    COffline offline(file);
    // Held for as long as the component's pointer is used, since that component belongs to the
    // offline copy and is not freed here. Declared after the copy, the lock is released before the
    // copy and its critical section are destroyed.
    wxCriticalSectionLocker lock(offline.GetCriticalSection());
    // Looked up by the UID the converter built from the Graph id "Z1".
    icalcomponent* stored = offline.GetComponent("OFFICE365-EVENT-Z1");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ShowTime(Convert::GetTime(stored, ICAL_DTSTART_PROPERTY)), "2026-07-01T10:00:00 America/Tijuana");
    EXPECT_EQ(ShowTime(Convert::GetTime(stored, ICAL_DTEND_PROPERTY)), "2026-12-19T11:11:12 Europe/Rome");
    icalproperty* rrule = icalcomponent_get_first_property(stored, ICAL_RRULE_PROPERTY);
    ASSERT_NE(rrule, nullptr);
    // 30 December 2026 is a Wednesday, so the end day has an occurrence of its own. Its last
    // second in the Pacific zone is 07:59:59 UTC on the 31st, eight hours ahead as in winter,
    // although the series starts in summer time with a difference of seven.
    EXPECT_STREQ(icalproperty_get_value_as_string(rrule), "FREQ=WEEKLY;UNTIL=20261231T075959Z;BYDAY=WE");
}

}   // namespace

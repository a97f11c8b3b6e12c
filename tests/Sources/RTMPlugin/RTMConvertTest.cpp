// Remember The Milk task series and VTODOs both ways, as tables: what a series of the service
// becomes, what the upload sends of it, and that those values, stored as the service stores
// them, read back to the same VTODO; then a task made here with zoned times, and the repeat
// phrases, time texts and ids. The machine's zone is Helsinki (two hours ahead in winter).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeRememberTheMilk.h"
#include "IcalText.h"
#include "Plugins/CalDAVPlugin/XMLNode.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/RTMPlugin/RTMConvert.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"
#include "TestHandler.h"

namespace
{
// The content lines of a component, unfolded, sorted, without BEGIN, END and the times the
// service stamps.
std::vector<std::string> Lines(icalcomponent* component)
{
    // A null component gives one row that matches no expected table, so a failed conversion shows
    // as a plain difference. The round-trip test relies on this for its second component, which it
    // does not check for null first.
    if (!component)
        return {"(none)"};
    std::vector<std::string> lines;
    for (const std::string& line : UnfoldedLines(component))
    {
        // Only the outer BEGIN and END are dropped; the BEGIN:VALARM and END:VALARM lines stay in
        // the result, so a lost or extra alarm changes the table.
        if (line.rfind("BEGIN:VTODO", 0) != 0 && line.rfind("END:VTODO", 0) != 0 && line.rfind("CREATED", 0) != 0 &&
            line.rfind("LAST-MODIFIED", 0) != 0)
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A series without a data note has no such id, but its upload still sends a data note, at least
// the status line. The copy read back therefore carries an id the first reading lacked, and the
// comparison strips it from both sides.
std::vector<std::string> WithoutDataId(std::vector<std::string> lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("X-TOSKAVELIN-RTM-DATA-ID:", 0) == 0; }),
                lines.end());
    return lines;
}

// Sorts its own copy, in the same byte order as Lines(), so a row can list its expected lines in
// any order and still compare equal.
std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Parses a text written in this test and takes the first child of the result, which is the
// taskseries element the converter expects. Parse errors in results are not looked at.
CXMLNode Element(const std::string& xml)
{
    XMLResults results;
    return CXMLNode::ParseString(wxString::FromUTF8(xml.c_str()), results).Child(0);
}

// Works byte by byte on UTF-8, which is sound because the bytes of a multibyte character never
// equal an ASCII one. A single pass means an inserted & is not escaped again: "Milk & honey"
// becomes "Milk &amp; honey".
std::string Escaped(const wxString& text)
{
    std::string out;
    for (char c : std::string(text.utf8_str()))
    {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// What the service stores of an upload: the values of the write methods, as a series of its
// replies (a due day as the fake keeps it); a completed task is stamped.
std::string AsStored(const RTMFields& fields, const std::string& rrule)
{
    std::string due(fields.due.utf8_str());
    // Only an explicit "0" marks a day without a time. A task with no due at all has an empty flag
    // and an empty due, which must stay empty.
    if (fields.has_due_time == "0")
        due = CFakeRememberTheMilk::DayInUtc(due);
    std::string tags;
    wxString rest = fields.tags;
    // Each turn cuts off the text before the first comma. "my_tag,work" gives my_tag and leaves
    // "work"; the next turn finds no comma, takes "work" and leaves an empty rest, which ends the
    // loop.
    while (!rest.IsEmpty())
    {
        wxString after;
        tags += "<tag>" + Escaped(rest.BeforeFirst(',', &after)) + "</tag>";
        rest = after;
    }
    std::string notes;
    // The ids N1 and N2 are the ones the "both notes" row uses. The description's id is not
    // stripped before the comparison, so a different number here would make that row fail.
    if (!fields.data.IsEmpty())
        notes += "<note id=\"N1\" title=\"QX:data\">" + Escaped(fields.data) + "</note>";
    if (!fields.description.IsEmpty())
        notes += "<note id=\"N2\" title=\"QX:description\">" + Escaped(fields.description) + "</note>";
    // The upload writes "0" or an empty text for no priority, while a series says "N" for it, so
    // whatever is not 1, 2 or 3 is turned into "N".
    const std::string priority = fields.priority == "1" || fields.priority == "2" || fields.priority == "3"
                                     ? std::string(fields.priority.utf8_str())
                                     : "N";
    // The repeat phrase in fields.repeat is not interpreted here: the caller passes the rule that
    // stands for it. The completion stamp is the same moment the completed rows use, so COMPLETED
    // compares equal after the round trip. The one task is always T1, the id those rows expect.
    return "<taskseries id=\"S1\" created=\"2024-01-01T08:00:00Z\" modified=\"2024-01-02T08:00:00Z\" name=\"" +
           Escaped(fields.name) + "\" url=\"" + Escaped(fields.url) + "\"><tags>" + tags + "</tags><notes>" + notes +
           "</notes>" + (rrule.empty() ? "" : "<rrule every=\"1\">" + rrule + "</rrule>") + "<task id=\"T1\" due=\"" +
           due + "\" has_due_time=\"" + std::string(fields.has_due_time.utf8_str()) + "\" completed=\"" +
           (fields.completed ? "2024-03-01T12:00:00Z" : "") + "\" deleted=\"\" priority=\"" + priority + "\"/></taskseries>";
}

struct SeriesRow
{
    const char* name;
    std::string xml;                  // the series as the service sends it, in list L1
    std::vector<std::string> vtodo;   // what it becomes
    RTMFields fields;                 // what an upload of that VTODO sends (note ids included)
    std::string rrule;                // the series' rule, for the stored copy
};

// Sets what nearly every row needs. Address, tags, repeat, description and note ids stay empty,
// and a row that expects one of them sets it through rows.back() right after it is added.
RTMFields Fields(const char* name, const char* due, const char* hasDueTime, const char* priority, const char* data,
                 bool completed = false)
{
    RTMFields fields;
    fields.name = name;
    fields.due = due;
    fields.has_due_time = hasDueTime;
    fields.priority = priority;
    fields.data = data;
    fields.completed = completed;
    return fields;
}

// The default id ends in a space because it is pasted directly before the next attribute. Passing
// an empty id leaves the attribute out altogether, which the test for missing ids uses.
std::string Series(const std::string& inner, const std::string& attributes = "name=\"Milk\"",
                   const std::string& id = "id=\"S1\" ")
{
    return "<taskseries " + id + "created=\"2024-01-01T08:00:00Z\" modified=\"2024-01-02T08:00:00Z\" " + attributes +
           ">" + inner + "</taskseries>";
}

// An open task with no due, no completion and no priority, so a row that uses it shows just the
// effect of what surrounds it.
const std::string c_OpenTask = "<task id=\"T1\" due=\"\" has_due_time=\"0\" completed=\"\" deleted=\"\" priority=\"N\"/>";

// Each row pairs a series with the VTODO and the upload expected from it. In "several tasks, one
// open" the chosen T1 has priority "N", so the 2 of the earlier T0 remains and shows as
// PRIORITY:5; the 3 of the later T2 plays no part.
std::vector<SeriesRow> SeriesRows()
{
    // The UID joins the list id given to the converter and the series id with a colon. The task id
    // has its own property. Rows with several tasks name the one that must be chosen T1, so this
    // pair fits them too.
    const std::vector<std::string> ids = {"UID:L1:S1", "X-TOSKAVELIN-RTM-TASK-ID:T1"};
    auto with = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), ids.begin(), ids.end());
        return Sorted(lines);
    };
    std::vector<SeriesRow> rows;
    rows.push_back({"name and address", Series(c_OpenTask, "name=\"Milk &amp; honey\" url=\"https://example.org/m\""),
                    with({"SUMMARY:Milk & honey", "URL:https://example.org/m", "PRIORITY:0"}),
                    Fields("Milk & honey", "", "", "0", "Status: 10999\n"), ""});
    rows.back().fields.url = "https://example.org/m";
    // 23:00 UTC is 01:00 of the next day here: the day is the local one.
    rows.push_back({"due day",
                    Series("<task id=\"T1\" due=\"2024-01-15T23:00:00Z\" has_due_time=\"0\" completed=\"\" deleted=\"\" "
                           "priority=\"N\"/>"),
                    with({"SUMMARY:Milk", "DUE;VALUE=DATE:20240116", "PRIORITY:0"}),
                    Fields("Milk", "2024-01-16", "0", "0", "Status: 10999\n"), ""});
    // The same moment as in the row before, but with a time: it stays 23:00 UTC on the 15th and is
    // not moved to the local day.
    rows.push_back({"due time",
                    Series("<task id=\"T1\" due=\"2024-01-15T23:00:00Z\" has_due_time=\"1\" completed=\"\" deleted=\"\" "
                           "priority=\"N\"/>"),
                    with({"SUMMARY:Milk", "DUE:20240115T230000Z", "PRIORITY:0"}),
                    Fields("Milk", "2024-01-15T23:00:00Z", "1", "0", "Status: 10999\n"), ""});
    // The three service levels land on 1, 5 and 9 of the iCalendar scale, and the upload turns
    // each back into its own level.
    for (const auto& priority : std::vector<std::pair<std::string, int>>{{"1", 1}, {"2", 5}, {"3", 9}})
        rows.push_back({"priority",
                        Series("<task id=\"T1\" due=\"\" has_due_time=\"0\" completed=\"\" deleted=\"\" priority=\"" +
                               priority.first + "\"/>"),
                        with({"SUMMARY:Milk", "PRIORITY:" + std::to_string(priority.second)}),
                        Fields("Milk", "", "", priority.first.c_str(), "Status: 10999\n"), ""});
    // An underscore in a tag reads as a space and is written back as an underscore. The empty tag
    // element gives no category and does not leave a stray comma in the upload.
    rows.push_back({"tags", Series("<tags><tag>my_tag</tag><tag>work</tag><tag/></tags>" + c_OpenTask),
                    with({"SUMMARY:Milk", "CATEGORIES:my tag", "CATEGORIES:work", "PRIORITY:0"}),
                    Fields("Milk", "", "", "0", "Status: 10999\n"), ""});
    rows.back().fields.tags = "my_tag,work";
    // This text is both the note that is read and the note expected in the upload, so the order of
    // its lines matters. Trigger counts minutes before the task: 15 becomes TRIGGER:-PT15M.
    const char* data = "Start: 2024-01-15T09:00:00Z\nLocation: Shop\nStatus: 10906\nPercent: 40\nLastAck: "
                       "20240115T083000Z\nPosition: 7\nTrigger: 15\n";
    // The note titles match whatever their case, as "qx:DATA" shows. The unknown data line, the
    // note with a foreign title and the description without an id leave no trace in the VTODO or
    // the upload.
    rows.push_back({"both notes",
                    Series(std::string("<notes><note id=\"N1\" title=\"qx:DATA\">") + data +
                           "Unknown: line\n</note><note id=\"N2\" title=\"QX:description\">Two\nlines</note>"
                           "<note id=\"N3\" title=\"Other\">ignored</note><note title=\"QX:description\">no id</note>"
                           "</notes>" +
                           c_OpenTask),
                    with({"SUMMARY:Milk", "DTSTART:20240115T090000Z", "LOCATION:Shop", "STATUS:IN-PROCESS",
                          "PERCENT-COMPLETE:40", "X-TOSKAVELIN-LASTALARMACK:20240115T083000Z",
                          "X-TOSKAVELIN-TASK-POSITION:7", "ACTION:AUDIO", "TRIGGER:-PT15M", "BEGIN:VALARM",
                          "END:VALARM", "DESCRIPTION:Two\\nlines", "X-TOSKAVELIN-RTM-DATA-ID:N1",
                          "X-TOSKAVELIN-RTM-DESCRIPTION-ID:N2", "PRIORITY:0"}),
                    Fields("Milk", "", "", "0", data), ""});
    // The ids travel through the VTODO as X- properties and come back in the upload fields, which
    // ties the sent texts to the notes the task already has.
    rows.back().fields.dataNoteId = "N1";
    rows.back().fields.description = "Two\nlines";
    rows.back().fields.descriptionNoteId = "N2";
    // Completed here, not at the service: open again.
    rows.push_back({"status completed, task open",
                    Series("<notes><note id=\"N1\" title=\"QX:data\">Status: 10903\n</note></notes>" + c_OpenTask),
                    with({"SUMMARY:Milk", "STATUS:NEEDS-ACTION", "X-TOSKAVELIN-RTM-DATA-ID:N1", "PRIORITY:0"}),
                    Fields("Milk", "", "", "0", "Status: 10904\n"), ""});
    // The note said 10903 and the upload says 10904, yet the note id stays the same: the changed
    // status belongs to the existing note.
    rows.back().fields.dataNoteId = "N1";
    // COMPLETED is when it was completed, not when it was due.
    rows.push_back({"completed",
                    Series("<task id=\"T1\" due=\"2024-02-01T10:00:00Z\" has_due_time=\"1\" completed=\"2024-03-01T12:00:00Z\""
                           " deleted=\"\" priority=\"N\"/>"),
                    with({"SUMMARY:Milk", "DUE:20240201T100000Z", "COMPLETED:20240301T120000Z", "STATUS:COMPLETED",
                          "PRIORITY:0"}),
                    Fields("Milk", "2024-02-01T10:00:00Z", "1", "0", "Status: 10903\n", true), ""});
    // The first open task of the series; its priority, and that of none, stays.
    rows.push_back({"several tasks, one open",
                    Series("<task id=\"T0\" due=\"2024-01-01T10:00:00Z\" has_due_time=\"1\" completed=\"2024-01-01T11:00:00Z\""
                           " deleted=\"\" priority=\"2\"/><task id=\"T1\" due=\"2024-01-08T10:00:00Z\" has_due_time=\"1\""
                           " completed=\"\" deleted=\"\" priority=\"N\"/><task id=\"T2\" due=\"2024-01-15T10:00:00Z\""
                           " has_due_time=\"1\" completed=\"\" deleted=\"\" priority=\"3\"/>"),
                    with({"SUMMARY:Milk", "DUE:20240108T100000Z", "PRIORITY:5"}),
                    Fields("Milk", "2024-01-08T10:00:00Z", "1", "2", "Status: 10999\n"), ""});
    // With no open task left, T1 supplies the completion time. It is both the last in the series
    // and the one completed latest, so this row does not show which of the two decides.
    rows.push_back({"several tasks, none open",
                    Series("<task id=\"T0\" due=\"\" has_due_time=\"0\" completed=\"2024-01-01T11:00:00Z\" deleted=\"\""
                           " priority=\"N\"/><task id=\"T1\" due=\"\" has_due_time=\"0\" completed=\"2024-03-01T12:00:00Z\""
                           " deleted=\"\" priority=\"N\"/>"),
                    with({"SUMMARY:Milk", "COMPLETED:20240301T120000Z", "STATUS:COMPLETED", "PRIORITY:0"}),
                    Fields("Milk", "", "", "0", "Status: 10903\n", true), ""});
    // An interval of 1 is the default and is not written out in the RRULE line, so the expected
    // rule and the one for the stored copy omit it.
    rows.push_back({"repeat",
                    Series("<rrule every=\"1\">FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE</rrule><task id=\"T1\" "
                           "due=\"2024-01-15T10:00:00Z\" has_due_time=\"1\" completed=\"\" deleted=\"\" priority=\"N\"/>"),
                    with({"SUMMARY:Milk", "DUE:20240115T100000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE", "PRIORITY:0"}),
                    Fields("Milk", "2024-01-15T10:00:00Z", "1", "0", "Status: 10999\n"), "FREQ=WEEKLY;BYDAY=MO,WE"});
    // The trailing space is part of the phrase: each weekday name is followed by one.
    rows.back().fields.repeat = "Every Monday Wednesday ";
    return rows;
}

// Compares every listed field before returning, so one failure message shows all differences, with
// the value of a on the left and that of b on the right.
bool SameFields(const RTMFields& a, const RTMFields& b, std::string& diff)
{
    // A field missing from this list is not compared, so a new member of RTMFields needs its own
    // entry here. The flag is turned into a text to fit the table.
    const std::vector<std::pair<const char*, std::pair<wxString, wxString>>> pairs = {
        {"name", {a.name, b.name}}, {"due", {a.due, b.due}}, {"has_due_time", {a.has_due_time, b.has_due_time}},
        {"data", {a.data, b.data}}, {"dataNoteId", {a.dataNoteId, b.dataNoteId}},
        {"description", {a.description, b.description}}, {"descriptionNoteId", {a.descriptionNoteId, b.descriptionNoteId}},
        {"priority", {a.priority, b.priority}}, {"repeat", {a.repeat, b.repeat}}, {"tags", {a.tags, b.tags}},
        {"url", {a.url, b.url}}, {"completed", {a.completed ? "yes" : "no", b.completed ? "yes" : "no"}}};
    diff.clear();
    for (const auto& pair : pairs)
        if (pair.second.first != pair.second.second)
            diff += std::string(pair.first) + ": \"" + std::string(pair.second.first.utf8_str()) + "\" <> \"" +
                    std::string(pair.second.second.utf8_str()) + "\"\n";
    return diff.empty();
}

// Members are built in this order: the zone is in force and the recorder exists before the handler
// is made. The handler's name, Errands, is the prefix the tests expect in the log lines.
class RTMConvertTest : public ::testing::Test
{
protected:
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CSourceApiRecorder m_Recorder;
    CTestHandler m_Handler{"Errands", "Remember The Milk"};
};

TEST_F(RTMConvertTest, ASeriesBecomesAVtodoWhoseUploadReadsBackTheSame)
{
    for (const SeriesRow& row : SeriesRows())
    {
        SCOPED_TRACE(row.name);
        icalcomponent* todo = CRTMConvert::ToIcalComponent(Element(row.xml), "L1", &m_Handler);
        // Stops the whole test, not just this row, since the steps below need a component.
        ASSERT_NE(todo, nullptr);
        EXPECT_EQ(Lines(todo), row.vtodo);
        const RTMFields fields = CRTMConvert::ToRTMFields(todo, &m_Handler);
        std::string diff;
        EXPECT_TRUE(SameFields(fields, row.fields, diff)) << diff;
        // What the upload sent, as the service keeps it, is the same task again.
        icalcomponent* again = CRTMConvert::ToIcalComponent(Element(AsStored(fields, row.rrule)), "L1", &m_Handler);
        // The data note it sent is the task's from now on.
        EXPECT_EQ(WithoutDataId(Lines(again)), WithoutDataId(Lines(todo)));
        // Both components belong to the test, which has to free them in each turn.
        icalcomponent_free(again);
        icalcomponent_free(todo);
    }
}

TEST_F(RTMConvertTest, ASeriesWithoutItsIdsGivesNoTask)
{
    // Each row lacks one id: first that of the series, then that of the task, last that of the
    // list, which comes as an argument and not from the XML.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {Series(c_OpenTask, "name=\"Milk\"", ""), "L1"},
        {Series("<task due=\"\" completed=\"\" deleted=\"\"/>"), "L1"},
        {Series(c_OpenTask), ""},
    };
    for (const auto& row : rows)
    {
        // The recorder lives for the whole test, so without this the count of two lines below
        // would include those of earlier rows.
        m_Recorder.Clear();
        const std::string& xml = row.first;
        EXPECT_EQ(CRTMConvert::ToIcalComponent(Element(xml), row.second, &m_Handler), nullptr) << xml;
        const auto lines = m_Recorder.LogLines();
        // Must hold before the two lines are indexed, hence the assertion that ends the test.
        ASSERT_EQ(lines.size(), 2U) << xml;
        EXPECT_EQ(lines[0].text, wxString("Errands: Unable to create the task because the ID is missing."));
        EXPECT_EQ(lines[1].text, wxString("Errands: Parsing of the task failed."));
    }
}

// A task made here: its zoned start and due and everything else survive the trip through the
// service, as the same moments in UTC.
TEST_F(RTMConvertTest, ATaskMadeHereKeepsItsTimesAndFieldsThroughTheService)
{
    icalcomponent* todo = icalcomponent_new_from_string(
        "BEGIN:VTODO\r\nUID:local-1\r\nSUMMARY:Call Ann\r\nDTSTART;TZID=Europe/Berlin:20240115T100000\r\n"
        "DUE;TZID=Europe/Berlin:20240116T180000\r\nLOCATION:Office\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:30\r\n"
        "PRIORITY:3\r\nCATEGORIES:my tag\r\nURL:https://example.org/a?b=c\r\nDESCRIPTION:Ask about é\r\n"
        "RRULE:FREQ=DAILY;INTERVAL=2\r\nX-TOSKAVELIN-TASK-POSITION:3\r\n"
        "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT90S\r\nEND:VALARM\r\nEND:VTODO\r\n");
    // Berlin is one hour ahead of UTC in January, so the start at 10:00 is sent as 09:00Z and the
    // due at 18:00 as 17:00Z. The alarm 90 seconds before is sent as one whole minute.
    const RTMFields fields = CRTMConvert::ToRTMFields(todo, &m_Handler);
    EXPECT_EQ(fields.due, wxString("2024-01-16T17:00:00Z"));
    EXPECT_EQ(fields.data, wxString("Start: 2024-01-15T09:00:00Z\nLocation: Office\nStatus: 10906\nPercent: 30\n"
                                    "Position: 3\nTrigger: 1\n"));
    EXPECT_EQ(fields.priority, wxString("1"));
    EXPECT_EQ(fields.tags, wxString("my_tag"));
    EXPECT_EQ(fields.repeat, wxString("Every 2 day"));
    // The task has not been at the service yet, so there is no note id to send.
    EXPECT_TRUE(fields.dataNoteId.IsEmpty());
    icalcomponent* back =
        CRTMConvert::ToIcalComponent(Element(AsStored(fields, "FREQ=DAILY;INTERVAL=2")), "L1", &m_Handler);
    ASSERT_NE(back, nullptr);
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY})
    {
        // Checks the property itself, because the getters below return a null time for a missing
        // one instead of failing.
        ASSERT_NE(icalcomponent_get_first_property(back, kind), nullptr);
        const icaltimetype a = kind == ICAL_DUE_PROPERTY ? icalcomponent_get_due(todo) : icalcomponent_get_dtstart(todo);
        const icaltimetype b = kind == ICAL_DUE_PROPERTY ? icalcomponent_get_due(back) : icalcomponent_get_dtstart(back);
        // Without a zone libical would count the wall clock as UTC, and the comparison would be an
        // hour off for a reason that has nothing to do with the conversion.
        ASSERT_NE(a.zone, nullptr);
        EXPECT_EQ(icaltime_as_timet_with_zone(a, a.zone), icaltime_as_timet_with_zone(b, b.zone));
    }
    // Some values come back coarser than they were: PRIORITY:3 went out as level 1 and returns as
    // 1, and the 90 second alarm returns as -PT1M. The UID is now made of the service's ids, not
    // local-1.
    for (const char* line : {"SUMMARY:Call Ann", "LOCATION:Office", "STATUS:IN-PROCESS", "PERCENT-COMPLETE:30",
                             "PRIORITY:1", "CATEGORIES:my tag", "URL:https://example.org/a?b=c",
                             "X-TOSKAVELIN-TASK-POSITION:3", "TRIGGER:-PT1M", "RRULE:FREQ=DAILY;INTERVAL=2",
                             "UID:L1:S1", "DESCRIPTION:Ask about é"})
    {
        const auto lines = Lines(back);
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    icalcomponent_free(back);
    icalcomponent_free(todo);
}

TEST_F(RTMConvertTest, FieldsOfVtodosMadeHere)
{
    // No PRIORITY line gives an empty priority, while PRIORITY:0 gives "0". The percentage is left
    // out beside NEEDS-ACTION, and an alarm at a fixed moment is sent as Trigger: 0.
    struct Row
    {
        const char* properties;
        const char* priority;
        const char* due;
        const char* hasDueTime;
        const char* data;
    } rows[] = {
        {"", "", "", "", "Status: 10999\n"},
        {"PRIORITY:0\r\n", "0", "", "", "Status: 10999\n"},
        {"PRIORITY:3\r\n", "1", "", "", "Status: 10999\n"},
        {"PRIORITY:5\r\n", "2", "", "", "Status: 10999\n"},
        {"PRIORITY:7\r\n", "3", "", "", "Status: 10999\n"},
        {"DUE;VALUE=DATE:20240116\r\n", "", "2024-01-16", "0", "Status: 10999\n"},
        // A floating time is the machine's wall clock: 10:00 in Helsinki is 08:00 UTC.
        {"DUE:20240116T100000\r\nDTSTART:20240115T100000\r\n", "", "2024-01-16T08:00:00Z", "1",
         "Start: 2024-01-15T08:00:00Z\nStatus: 10999\n"},
        {"STATUS:NEEDS-ACTION\r\nPERCENT-COMPLETE:20\r\n", "", "", "", "Status: 10904\n"},
        {"BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;VALUE=DATE-TIME:20240115T080000Z\r\nEND:VALARM\r\n", "", "", "",
         "Status: 10999\nTrigger: 0\n"},
    };
    for (const Row& row : rows)
    {
        // Each properties text ends its own lines with a line break, so it can be set between the
        // UID and END:VTODO as it is, even when empty.
        icalcomponent* todo = icalcomponent_new_from_string(
            (std::string("BEGIN:VTODO\r\nUID:local-1\r\n") + row.properties + "END:VTODO\r\n").c_str());
        ASSERT_NE(todo, nullptr) << row.properties;
        const RTMFields fields = CRTMConvert::ToRTMFields(todo, &m_Handler);
        EXPECT_EQ(fields.priority, wxString(row.priority)) << row.properties;
        EXPECT_EQ(fields.due, wxString(row.due)) << row.properties;
        EXPECT_EQ(fields.has_due_time, wxString(row.hasDueTime)) << row.properties;
        EXPECT_EQ(fields.data, wxString(row.data)) << row.properties;
        icalcomponent_free(todo);
    }
}

TEST_F(RTMConvertTest, RepeatPhrases)
{
    // A monthly rule without a day takes it from the due date, the 16th. Five weekdays with
    // BYSETPOS 1 or -1 become "weekday"; position 2 and an hourly rule have no phrase and give an
    // empty text.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"FREQ=DAILY", "Every 1 day"},
        {"FREQ=DAILY;INTERVAL=3;COUNT=5", "Every 3 day for 5 times"},
        {"FREQ=WEEKLY;BYDAY=MO,WE", "Every Monday Wednesday "},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", "Every 2 weeks"},
        {"FREQ=WEEKLY", "Every week"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "Every month on the last day"},
        {"FREQ=MONTHLY;BYMONTHDAY=12", "Every month on the 12"},
        {"FREQ=MONTHLY", "Every month on the 16"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "Every month on the last Friday"},
        {"FREQ=MONTHLY;BYDAY=2TU", "Every month on the 2 Tuesday"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "month on the first weekday"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "month on the last weekday"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2", ""},
        {"FREQ=YEARLY;UNTIL=20250305T000000Z", "Every 1 year until 5 Mar 2025"},
        {"FREQ=HOURLY;COUNT=3", ""},
    };
    for (const auto& row : rows)
    {
        icalcomponent* todo = icalcomponent_new_from_string(
            (std::string("BEGIN:VTODO\r\nUID:x\r\nDUE;VALUE=DATE:20240116\r\nRRULE:") + row.first + "\r\nEND:VTODO\r\n")
                .c_str());
        EXPECT_EQ(CRTMConvert::ConvertRecurrencyToRepeat(todo), wxString(row.second)) << row.first;
        icalcomponent_free(todo);
    }
    // The same daily rule gives "Every 1 day" above, where the task has a due date. With neither
    // due nor start the result is empty.
    icalcomponent* undated = icalcomponent_new_from_string("BEGIN:VTODO\r\nUID:x\r\nRRULE:FREQ=DAILY\r\nEND:VTODO\r\n");
    EXPECT_EQ(CRTMConvert::ConvertRecurrencyToRepeat(undated), wxString());
    icalcomponent_free(undated);
}

TEST_F(RTMConvertTest, TimeTextsBothWays)
{
    // Fractions of a second are dropped and an offset is worked into UTC: 23:00 at +02:00 is
    // 21:00Z, and 23:00 at -01:30 is 00:30Z on the next day.
    const std::vector<std::pair<const char*, const char*>> read = {
        {"2024-01-15", "20240115"},
        {"2024-01-15T23:00:00Z", "20240115T230000Z"},
        {"2024-01-15T23:00:00.123Z", "20240115T230000Z"},
        {"2024-01-15T23:00:00.123+02:00", "20240115T210000Z"},
        {"2024-01-15T23:00:00.123-01:30", "20240116T003000Z"},
        {"2024-01", ""},
    };
    for (const auto& row : read)
    {
        const icaltimetype time = CRTMConvert::ParseTime(row.first, &m_Handler);
        // A null time is mapped to an empty text so that the row for the unreadable input can
        // state its result like the others.
        EXPECT_EQ(icaltime_is_null_time(time) ? std::string() : std::string(icaltime_as_ical_string(time)), row.second)
            << row.first;
    }
    // The unreadable text is the last row of the table, so its message is the last one logged. A
    // row added after it that also logs would break this check.
    EXPECT_EQ(m_Recorder.LogLines().back().text, wxString("Errands: Unknown time format: 2024-01"));

    icaltimetype zoned = icaltime_from_string("20240715T100000");
    // Attaches the zone without moving the clock: it stays 10:00, now Berlin summer time, which is
    // 08:00Z.
    zoned = icaltime_set_timezone(&zoned, icaltimezone_get_builtin_timezone("Europe/Berlin"));
    // If the zone were not found, the time would be floating and be written as Helsinki time,
    // 07:00Z, like the last row below.
    ASSERT_NE(zoned.zone, nullptr);
    // A bare date stays a date, a UTC time stays as it is, and the zoned and the floating 10:00
    // differ by an hour because Helsinki is three hours ahead of UTC in July and Berlin two.
    const std::vector<std::pair<icaltimetype, const char*>> written = {
        {icaltime_from_string("20240115"), "2024-01-15"},
        {icaltime_from_string("20240115T230000Z"), "2024-01-15T23:00:00Z"},
        {zoned, "2024-07-15T08:00:00Z"},
        {icaltime_from_string("20240715T100000"), "2024-07-15T07:00:00Z"},
    };
    for (const auto& row : written)
        EXPECT_EQ(CRTMConvert::FormatTime(row.first), wxString(row.second)) << row.second;
}

TEST_F(RTMConvertTest, IdsOfATask)
{
    icalcomponent* todo = icalcomponent_new_from_string(
        "BEGIN:VTODO\r\nUID:123:456\r\nX-TOSKAVELIN-RTM-TASK-ID:789\r\nEND:VTODO\r\n");
    wxString list, series, task;
    EXPECT_TRUE(CRTMConvert::GetRTMIds(todo, list, series, task, &m_Handler));
    // Joins the three ids with slashes so that one comparison shows whether each part landed in
    // its own variable.
    EXPECT_EQ(list + "/" + series + "/" + task, wxString("123/456/789"));
    icalcomponent_free(todo);

    // A UID made here has no colon to split into list and series, so the call fails and logs the
    // UID. What the three variables hold afterwards is not checked.
    icalcomponent* local =
        icalcomponent_new_from_string("BEGIN:VTODO\r\nUID:0f8fad5b-d9cb-469f-a165-70867728950e\r\nEND:VTODO\r\n");
    EXPECT_FALSE(CRTMConvert::GetRTMIds(local, list, series, task, &m_Handler));
    EXPECT_EQ(m_Recorder.LogLines().back().text,
              wxString("Errands: Unable to parse the task UID: 0f8fad5b-d9cb-469f-a165-70867728950e."));
    icalcomponent_free(local);
    // With no UID at all the call also returns false, but with a message of its own, so the log
    // tells a task without a UID from one the service does not know.
    icalcomponent* none = icalcomponent_new_vtodo();
    EXPECT_FALSE(CRTMConvert::GetRTMIds(none, list, series, task, &m_Handler));
    EXPECT_EQ(m_Recorder.LogLines().back().text, wxString("Errands: The task is missing an UID."));
    icalcomponent_free(none);
}
}   // namespace

// CSV export of a day range: one row per occurrence in the range, each time in the local clock
// of its own instant, the exact columns of events and tasks, "." decimals in any locale, and a
// round trip of generated items through export and import.
#include <clocale>
#include <map>
#include <string>
#include <vector>

#include <wx/filefn.h>

#include "CSVTestSupport.h"
#include "Plugins/CSVPlugin/CSVFile.h"

namespace
{
// Items() parses iCalendar text, the handler under test exports it into the temporary folder, and
// Rows() and HeaderLine() read the file back for comparison. The component pointers returned by
// Items() point into trees kept in m_Roots, so they stay valid until TearDown() and a test must
// not free them.
class CSVExportTest : public CCSVTest
{
protected:
    void TearDown() override
    {
        // Freeing a root also frees the events and tasks below it, including tasks that a test has
        // added to the tree. The base fixture is torn down after that.
        for (icalcomponent* root : m_Roots)
            icalcomponent_free(root);
        CCSVTest::TearDown();
    }

    // The events and tasks of a calendar made of the item lines, in order; the fixture owns them.
    CIcalComponentArray Items(const std::string& lines)
    {
        icalcomponent* root = ParseCalendar(lines);
        EXPECT_NE(root, nullptr);
        m_Roots.push_back(root);
        CIcalComponentArray items;
        // Walks all direct children and filters by kind, because separate walks for VEVENT and
        // VTODO would lose the order between the two. Other children, such as a time zone
        // definition, are skipped.
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT || icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
                items.push_back(c);
        return items;
    }

    // Sets both bounds, given as text like "2024-01-10", where "" leaves that side open. The
    // edited rows take effect through SetSettings(), so call this before Export().
    static void SetRange(CCSVFormatHandler& handler, const char* start, const char* end)
    {
        CalendarHandlerSetting** rows = handler.GetSettings(false);
        rows[CSV_SETTINGS_START_DATE]->strData = start;
        rows[CSV_SETTINGS_END_DATE]->strData = end;
        handler.SetSettings(rows);
    }

    // The rows of a written file, each the named columns joined by "|".
    static std::vector<std::string> Rows(const wxString& path, const std::vector<const char*>& columns)
    {
        // Reading goes through the plugin's own parser, which takes off the quotes and the
        // apostrophe put before a formula. What is literally in the file has to be checked on the
        // raw text, as EventColumns does.
        CCSVFile csv(path);
        EXPECT_EQ(csv.Read(), CSV_READ_OK);
        std::vector<std::string> rows;
        for (size_t row = 0; row < csv.GetRowCount(); ++row)
        {
            if (csv.IsRowEmpty(row))
                continue;   // the empty record after a lone header
            std::string text;
            // The bar is left out only before the first column. Testing for empty text alone would
            // drop the bar after an empty first column and shift the values: "" and "a" must give
            // "|a", not "a".
            for (const char* column : columns)
                text += (text.empty() && column == columns.front() ? "" : "|") + csv.GetItem(row, column).utf8_string();
            rows.push_back(text);
        }
        return rows;
    }

    // The first line of a written file.
    static std::string HeaderLine(const wxString& path)
    {
        // Without a line break, find() gives npos and the whole text is returned. A carriage
        // return before the break would be kept and make the comparison fail.
        const std::string text = CTempDir::ReadFile(path);
        return text.substr(0, text.find('\n'));
    }

    // Owned calendar trees. A test that parses a calendar by itself pushes the root here too, so
    // that it is freed even when an ASSERT ends the test early.
    std::vector<icalcomponent*> m_Roots;
};

// The order of the fields in the expected rows of RangeCase; changing it means rewriting every
// expected row.
const std::vector<const char*> c_EventColumns = {"Subject", "Start Date", "Start Time", "End Date", "End Time"};

// One calendar with a range, and the exact result of exporting it.
struct RangeCase
{
    const char* name;
    // Whole components as iCalendar lines, each ended by \r\n; Items() parses them.
    std::string items;
    const char* start;   // "" for no bound
    const char* end;
    // Expected rows in file order, fields joined by "|" as in c_EventColumns. An empty list means
    // a file with a header but no data.
    std::vector<std::string> rows;
    // The complete list of expected warnings, so an empty list also checks that nothing was
    // reported.
    std::vector<std::string> warnings;
};

// Each case exports its calendar and compares both rows and warnings in full, so an extra row or
// an unexpected warning fails as well as a missing one.
TEST_F(CSVExportTest, OccurrencesInTheRange)
{
    // Left open, without END:VEVENT, so that a case can add lines such as EXDATE before closing
    // it. The series falls on January 1, 8, 15 and 22, and only the 15th lies between the 10th and
    // the 20th.
    const std::string weekly = "BEGIN:VEVENT\r\nUID:w\r\nSUMMARY:Weekly\r\nDTSTART:20240101T100000\r\n"
                               "DTEND:20240101T110000\r\nRRULE:FREQ=WEEKLY\r\n";
    // Expected times are Helsinki time, UTC+2 in winter and UTC+3 from March 31, 2024. So 08:00Z
    // gives 10:00 on March 25 but 11:00 on April 1. New York changes its clock earlier, on March
    // 10: 09:00 there is 16:00 on March 4, 15:00 on March 11 and 16:00 again on April 1. An
    // occurrence counts when any part of it touches the range, so one running from the 9th to
    // 01:00 on the 10th is kept. An all-day end is exclusive: the daily series' January 9 ends on
    // the 10th and stays out.
    const RangeCase cases[] = {
        {"a weekly series gives the occurrence in the range", weekly + "END:VEVENT\r\n", "2024-01-10", "2024-01-20",
         {"Weekly|01/15/2024|10:00:00|01/15/2024|11:00:00"}, {}},
        {"an EXDATE removes its row", weekly + "EXDATE:20240115T100000\r\nEND:VEVENT\r\n", "2024-01-10", "2024-01-20",
         {}, {}},
        {"bounds count as inside",
         "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Last day\r\nDTSTART:20240120T230000\r\nDTEND:20240121T010000\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:First day\r\nDTSTART:20240109T200000\r\nDTEND:20240110T010000\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:After\r\nDTSTART:20240121T000000\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Before\r\nDTSTART:20240109T100000\r\nDTEND:20240109T235900\r\nEND:VEVENT\r\n",
         "2024-01-10", "2024-01-20",
         {"Last day|01/20/2024|23:00:00|01/21/2024|01:00:00", "First day|01/09/2024|20:00:00|01/10/2024|01:00:00"}, {}},
        {"without a range every occurrence is written",
         "BEGIN:VEVENT\r\nUID:w\r\nSUMMARY:Three\r\nDTSTART:20240101T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n",
         "", "", {"Three|01/01/2024|10:00:00|01/01/2024|10:00:00", "Three|01/08/2024|10:00:00|01/08/2024|10:00:00",
                  "Three|01/15/2024|10:00:00|01/15/2024|10:00:00"}, {}},
        {"an endless daily series stops after the range",
         "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Daily\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;INTERVAL=4\r\nEND:VEVENT\r\n",
         "2024-01-10", "2024-01-20", {"Daily|01/13/2024||01/14/2024|", "Daily|01/17/2024||01/18/2024|"}, {}},
        {"an all-day event has no times",
         "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:All day\r\nDTSTART;VALUE=DATE:20240105\r\nDTEND;VALUE=DATE:20240106\r\nEND:VEVENT\r\n",
         "", "", {"All day|01/05/2024||01/06/2024|"}, {}},
        {"a UTC series keeps the local clock across daylight saving",
         "BEGIN:VEVENT\r\nUID:u\r\nSUMMARY:UTC\r\nDTSTART:20240318T080000Z\r\nDTEND:20240318T090000Z\r\n"
         "RRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n",
         "", "", {"UTC|03/18/2024|10:00:00|03/18/2024|11:00:00", "UTC|03/25/2024|10:00:00|03/25/2024|11:00:00",
                  "UTC|04/01/2024|11:00:00|04/01/2024|12:00:00"}, {}},
        {"a series in a named zone converts each occurrence",
         "BEGIN:VEVENT\r\nUID:n\r\nSUMMARY:New York\r\nDTSTART;TZID=America/New_York:20240304T090000\r\n"
         "DTEND;TZID=America/New_York:20240304T100000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\nEXDATE:20240318T130000Z\r\nEND:VEVENT\r\n",
         "", "", {"New York|03/04/2024|16:00:00|03/04/2024|17:00:00", "New York|03/11/2024|15:00:00|03/11/2024|16:00:00",
                  "New York|03/25/2024|15:00:00|03/25/2024|16:00:00", "New York|04/01/2024|16:00:00|04/01/2024|17:00:00"},
         {}},
        {"the range is seen in local dates",
         "BEGIN:VEVENT\r\nUID:z\r\nSUMMARY:Late UTC\r\nDTSTART:20240109T223000Z\r\nEND:VEVENT\r\n", "2024-01-10", "",
         {"Late UTC|01/10/2024|00:30:00|01/10/2024|00:30:00"}, {}},
        {"a recurring task without a due time",
         "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Chore\r\nDTSTART:20240101T100000\r\nRRULE:FREQ=DAILY\r\nEND:VTODO\r\n", "", "", {},
         {": The start and end dates are invalid"}},
    };
    for (const RangeCase& c : cases)
    {
        CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
        SetRange(handler, c.start, c.end);
        // The result is dropped on purpose: messages from before this export must not count in the
        // comparison below.
        Warnings();
        const wxString path = m_Dir.File("export.csv");
        // Export succeeds even when no occurrence falls in the range, as in the EXDATE case. All
        // cases write to the same path, so rows left from the previous case would show up as a
        // failure.
        ASSERT_TRUE(handler.Export(Items(c.items), path)) << c.name;
        EXPECT_EQ(Rows(path, c_EventColumns), c.rows) << c.name;
        EXPECT_EQ(Warnings(), c.warnings) << c.name;
    }
}

// Without an end date an endless rule has to stop somewhere: the export keeps the first 20000
// occurrences, still succeeds, and names the series by its UID in a warning.
TEST_F(CSVExportTest, AnEndlessSeriesWithoutARangeIsCut)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    const wxString path = m_Dir.File("endless.csv");
    ASSERT_TRUE(handler.Export(Items("BEGIN:VEVENT\r\nUID:endless\r\nSUMMARY:Daily\r\nDTSTART;VALUE=DATE:19700101\r\n"
                                     "RRULE:FREQ=DAILY\r\nEND:VEVENT\r\n"),
                               path));
    CCSVFile csv(path);
    ASSERT_EQ(csv.Read(), CSV_READ_OK);
    // Row 0 is January 1, 1970, so row 19999 is 19999 days later, October 3, 2024. Checking that
    // date shows that the beginning of the series was kept and no day was skipped.
    EXPECT_EQ(csv.GetRowCount(), 20000u);
    EXPECT_EQ(csv.GetItem(19999, "Start Date"), "10/03/2024");
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              ": The series \"endless\" has more than 20000 occurrences; the rest is not exported."});
}

// The first event fills every column and the second leaves out what it can, which shows the values
// written for missing properties: Private and the all-day flag are always True or False, while the
// other texts stay empty.
TEST_F(CSVExportTest, EventColumns)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    const wxString path = m_Dir.File("events.csv");
    ASSERT_TRUE(handler.Export(Items("BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:=Party, \"big\"\r\nLOCATION:Hall\r\n"
                                     "URL:https://example.org/p\r\nDTSTART:20240115T100000\r\nDTEND:20240115T120000\r\n"
                                     "CATEGORIES:Fun\r\nCATEGORIES:Friends\r\nDESCRIPTION:Bring\\nfood\r\nCLASS:PRIVATE\r\n"
                                     "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                                     "BEGIN:VEVENT\r\nUID:f\r\nSUMMARY:Plain\r\nDTSTART;VALUE=DATE:20240116\r\n"
                                     "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:20240115T180000Z\r\nEND:VALARM\r\n"
                                     "END:VEVENT\r\n"),
                               path));
    EXPECT_EQ(HeaderLine(path),
              "\"Subject\",\"Location\",\"Url\",\"Start Date\",\"Start Time\",\"End Date\",\"End Time\",\"All day event\","
              "\"Categories\",\"Description\",\"Private\",\"Reminder on/off\",\"Reminder Date\",\"Reminder Time\"");
    // The first reminder is relative: 15 minutes before 10:00 is 09:45. The second is absolute,
    // 18:00Z, and is written in local time as 20:00. Two CATEGORIES properties become one field
    // joined by ";", and the escaped \n becomes a real line break inside the quoted field.
    EXPECT_EQ(Rows(path, {"Subject", "Location", "Url", "All day event", "Categories", "Description", "Private",
                          "Reminder on/off", "Reminder Date", "Reminder Time"}),
              (std::vector<std::string>{
                  "=Party, \"big\"|Hall|https://example.org/p|False|Fun;Friends|Bring\nfood|True|True|01/15/2024|09:45:00",
                  "Plain|||True|||False|True|01/15/2024|20:00:00"}));
    // A spreadsheet sees text, not a formula.
    EXPECT_NE(CTempDir::ReadFile(path).find("\"'=Party, \"\"big\"\"\""), std::string::npos);
}

// Five items cover the status and priority words, and an event among the tasks shows that a mixed
// selection is still written with the task columns.
TEST_F(CSVExportTest, TaskColumns)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    const wxString path = m_Dir.File("tasks.csv");
    // Start and due differ so that the reminder shows which one it counts from: 30 minutes before
    // the due time of 12:00 is 11:30, while the start would give 08:30.
    const std::string due = "DTSTART:20240110T090000\r\nDUE:20240115T120000\r\n";
    ASSERT_TRUE(handler.Export(
        Items("BEGIN:VTODO\r\nUID:1\r\nSUMMARY:High\r\nPRIORITY:3\r\nPERCENT-COMPLETE:50\r\nSTATUS:IN-PROCESS\r\n" + due +
              "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VTODO\r\n"
              "BEGIN:VTODO\r\nUID:2\r\nSUMMARY:Normal\r\nPRIORITY:5\r\nSTATUS:COMPLETED\r\nCOMPLETED:20240112T100000Z\r\n"
              "END:VTODO\r\n"
              "BEGIN:VTODO\r\nUID:3\r\nSUMMARY:Low\r\nPRIORITY:7\r\nSTATUS:CANCELLED\r\nEND:VTODO\r\n"
              "BEGIN:VTODO\r\nUID:4\r\nSUMMARY:Zero\r\nPRIORITY:0\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
              "BEGIN:VEVENT\r\nUID:5\r\nSUMMARY:Event among tasks\r\nDTSTART:20240101T100000\r\nEND:VEVENT\r\n"),
        path));
    EXPECT_EQ(HeaderLine(path),
              "\"Subject\",\"Location\",\"Url\",\"Start Date\",\"Start Time\",\"Due Date\",\"Due Time\",\"Date Completed\","
              "\"% Complete\",\"Status\",\"Priority\",\"Categories\",\"Description\",\"Private\",\"Reminder on/off\","
              "\"Reminder Date\",\"Reminder Time\"");
    // Percent is written as a fraction, 50 as 0.500000. Priority 3 becomes High, 5 Normal and 7
    // Low; 0 also becomes Normal, so the number cannot be recovered from the word. The event has
    // no priority or due time, and its status is None.
    EXPECT_EQ(Rows(path, {"Subject", "Start Time", "Due Date", "Due Time", "Date Completed", "% Complete", "Status",
                          "Priority", "Reminder on/off", "Reminder Date", "Reminder Time"}),
              (std::vector<std::string>{
                  "High|09:00:00|01/15/2024|12:00:00||0.500000|In Progress|High|True|01/15/2024|11:30:00",
                  "Normal||||01/12/2024||Completed|Normal|False||",
                  "Low||||||Canceled|Low|False||",
                  "Zero||||||Not Started|Normal|False||",
                  "Event among tasks|10:00:00|||||None||False||",
              }));
}

// With no items at all Export() returns false and leaves no file, unlike a selection whose
// occurrences all fall outside the range, which gives a header.
TEST_F(CSVExportTest, EmptySelectionWritesNoFile)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    const wxString path = m_Dir.File("nothing.csv");
    EXPECT_FALSE(handler.Export({}, path));
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(Warnings(), std::vector<std::string>{": Nothing to export"});
    // A folder that is not there: false, and no file either.
    const wxString nowhere = m_Dir.File("missing/export.csv");
    EXPECT_FALSE(handler.Export(Items("BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:x\r\nEND:VEVENT\r\n"), nowhere));
    EXPECT_FALSE(wxFileExists(nowhere));
}

// The locale changes the date format, to 15.01.2024, but must not change the decimal sign: the
// percent value stays 0.500000.
TEST_F(CSVExportTest, NumbersUseADotInAGermanLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh generates it)";
    char buffer[16];
    // Proves that printf-style formatting really uses a comma now; otherwise the test could pass
    // without checking anything.
    std::snprintf(buffer, sizeof(buffer), "%.1f", 0.5);
    ASSERT_STREQ(buffer, "0,5");   // the locale took effect
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    const wxString path = m_Dir.File("de.csv");
    ASSERT_TRUE(handler.Export(Items("BEGIN:VTODO\r\nUID:1\r\nSUMMARY:Halb\r\nPERCENT-COMPLETE:50\r\n"
                                     "DUE:20240115T100000\r\nEND:VTODO\r\n"),
                               path));
    EXPECT_EQ(Rows(path, {"Subject", "Due Date", "Due Time", "% Complete"}),
              std::vector<std::string>{"Halb|15.01.2024|10:00:00|0.500000"});
    // And the file reads back in the same locale.
    CCSVFormatHandler importer(nullptr, "", "Comma Separated Values");
    // Filled by Import(). These components belong to no tree in m_Roots, so the test frees the one
    // it gets.
    CIcalComponentArray back;
    ASSERT_TRUE(importer.Import(back, path));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(HasLine(back[0], "DUE:20240115T100000"));
    EXPECT_TRUE(HasLine(back[0], "PERCENT-COMPLETE:50"));
    icalcomponent_free(back[0]);
}

// The local wall clock of a value as iCalendar text, worked out by libical alone.
std::string LocalText(icaltimetype value)
{
    // Dates have no clock and floating times are already local, so both are left as they are.
    // Other values are converted, for example 20240115T080000Z to 20240115T100000.
    if (!value.is_date && value.zone)
        value = icaltime_convert_to_zone(value, icaltimezone_get_builtin_timezone("Europe/Helsinki"));
    // Without a zone the text carries no UTC mark, so an original in any zone and its floating
    // copy from the file compare equal.
    value.zone = nullptr;
    return icaltime_as_ical_string(value);
}

// One entry for each CATEGORIES property, in order, so comparing two lists also finds categories
// that were merged or reordered.
std::vector<std::string> Categories(icalcomponent* component)
{
    std::vector<std::string> list;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
        list.push_back(icalproperty_get_categories(p));
    return list;
}

// Exports events and tasks to separate files, since their columns differ, imports both and
// compares item by item. Times are compared as local wall clock because the file does not store
// the zone.
TEST_F(CSVExportTest, GeneratedItemsComeBackFromARoundTrip)
{
    // 200 generated items that are not series; every fourth becomes a task with a priority.
    const std::string generated = CTempDir::ReadFile(TOSKAVELIN_TEST_DATA "/csv/generated-230.ics");
    icalcomponent* root = icalparser_parse_string(generated.c_str());
    ASSERT_NE(root, nullptr);
    m_Roots.push_back(root);
    CIcalComponentArray events, tasks;
    std::vector<icalcomponent*> selected;
    // Items with RRULE or RECURRENCE-ID are passed over: a series is written as one row per
    // occurrence, which would break the one-to-one match by index below. Collecting first also
    // means that the tasks added to the root later do not disturb this walk.
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c && selected.size() < 200;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        if (!icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) &&
            !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            selected.push_back(c);
    ASSERT_EQ(selected.size(), 200u);
    // One number for each of High, Normal and Low. The file holds only the word, so these are the
    // values expected back from the import; a 3 would be written as High too and could not be told
    // from a 1.
    const int priorities[] = {1, 5, 9};
    for (size_t i = 0; i < selected.size(); ++i)
    {
        icalcomponent* event = selected[i];
        // Gives some items a further category. It must happen before the task is built, since the
        // task copies the event's categories: item 17 is one that becomes a task with "Extra".
        if (i % 7 == 3)
            icalcomponent_add_property(event, icalproperty_new_categories("Extra"));
        // Items 1, 5, 9 and so on up to 197 become tasks, which makes 50 tasks and 150 events.
        if (i % 4 != 1)
        {
            events.push_back(event);
            continue;
        }
        icalcomponent* task = icalcomponent_new(ICAL_VTODO_COMPONENT);
        // A property can belong to one component only, so each is cloned instead of moved.
        // Location is not copied, and the task comparison does not look at it.
        for (icalproperty_kind kind : {ICAL_UID_PROPERTY, ICAL_SUMMARY_PROPERTY, ICAL_CATEGORIES_PROPERTY, ICAL_DTSTART_PROPERTY})
            for (icalproperty* p = icalcomponent_get_first_property(event, kind); p;
                 p = icalcomponent_get_next_property(event, kind))
                icalcomponent_add_property(task, icalproperty_new_clone(p));
        icaltimetype due = icalcomponent_get_dtend(event);
        // The new DUE property is given no TZID parameter, so a time is stored in UTC, which needs
        // none. A date has no zone and stays as it is.
        if (!due.is_date)
            due = icaltime_convert_to_zone(due, icaltimezone_get_utc_timezone());
        icalcomponent_add_property(task, icalproperty_new_due(due));
        icalcomponent_add_property(task, icalproperty_new_priority(priorities[i % 3]));
        // Hands the task over to the tree, which frees it in TearDown(); the tasks list only
        // borrows the pointer.
        icalcomponent_add_component(root, task);
        tasks.push_back(task);
    }
    ASSERT_EQ(events.size() + tasks.size(), 200u);

    const wxString eventsFile = m_Dir.File("events.csv"), tasksFile = m_Dir.File("tasks.csv");
    CCSVFormatHandler exporter(nullptr, "", "Comma Separated Values");
    ASSERT_TRUE(exporter.Export(events, eventsFile));
    ASSERT_TRUE(exporter.Export(tasks, tasksFile));
    CCSVFormatHandler eventsImporter(nullptr, "", "Comma Separated Values");
    CCSVFormatHandler tasksImporter(nullptr, "", "Comma Separated Values");
    ASSERT_TRUE(Import(eventsImporter, CTempDir::ReadFile(eventsFile), "events-back.csv"));
    // Copied before the next Import(), because m_Last holds the result of the latest one.
    const CIcalComponentArray eventsBack = m_Last;
    ASSERT_TRUE(Import(tasksImporter, CTempDir::ReadFile(tasksFile), "tasks-back.csv"));
    const CIcalComponentArray tasksBack = m_Last;
    // The loops below use one index for both lists, so the sizes must match before they run.
    ASSERT_EQ(eventsBack.size(), events.size());
    ASSERT_EQ(tasksBack.size(), tasks.size());

    for (size_t i = 0; i < events.size(); ++i)
    {
        icalcomponent* original = events[i];
        icalcomponent* back = eventsBack[i];
        const std::string summary = icalcomponent_get_summary(original);
        ASSERT_EQ(icalcomponent_isa(back), ICAL_VEVENT_COMPONENT) << summary;
        EXPECT_EQ(summary, icalcomponent_get_summary(back));
        icaltimetype start = icalcomponent_get_dtstart(original), end = icalcomponent_get_dtend(original);
        // An event without an end is exported with its start as the end, so that is what comes
        // back.
        if (icaltime_is_null_time(end))
            end = start;
        EXPECT_EQ(LocalText(start), LocalText(icalcomponent_get_dtstart(back))) << summary;
        EXPECT_EQ(LocalText(end), LocalText(icalcomponent_get_dtend(back))) << summary;
        EXPECT_EQ(Categories(original), Categories(back)) << summary;
        const char* location = icalcomponent_get_location(original);
        // A CSV field cannot tell a missing location from an empty one, so both count as "".
        EXPECT_EQ(location ? location : "", std::string(icalcomponent_get_location(back) ? icalcomponent_get_location(back) : ""));
    }
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        icalcomponent* original = tasks[i];
        icalcomponent* back = tasksBack[i];
        const std::string summary = icalcomponent_get_summary(original);
        ASSERT_EQ(icalcomponent_isa(back), ICAL_VTODO_COMPONENT) << summary;
        EXPECT_EQ(summary, icalcomponent_get_summary(back));
        EXPECT_EQ(LocalText(icalcomponent_get_dtstart(original)), LocalText(icalcomponent_get_dtstart(back))) << summary;
        // The original is in UTC and the copy in local time; LocalText() brings them to the same
        // form.
        EXPECT_EQ(LocalText(icalcomponent_get_due(original)), LocalText(icalcomponent_get_due(back))) << summary;
        EXPECT_EQ(Categories(original), Categories(back)) << summary;
        EXPECT_EQ(icalproperty_get_priority(icalcomponent_get_first_property(original, ICAL_PRIORITY_PROPERTY)),
                  icalproperty_get_priority(icalcomponent_get_first_property(back, ICAL_PRIORITY_PROPERTY)))
            << summary;
    }
}

// Checks the conversion by itself, without a file. The two formats are those of the locale the
// tests normally run in; the German test shows the date changing with the locale.
TEST_F(CSVExportTest, FormatsOfTheLocale)
{
    EXPECT_EQ(CCSVFormatHandler::GetDateFormat(), "%m/%d/%Y");
    EXPECT_EQ(CCSVFormatHandler::GetTimeFormat(), "%H:%M:%S");
    struct
    {
        const char* name;
        icaltimetype value;
        // The zone passed along with the value, or null for none. It applies to a time that names
        // no zone itself: 10:11:12 in New York in January is 15:11:12Z, which is 17:11:12 locally.
        // A plain date is not shifted by it.
        const char* zone;
        std::string date, time;
    } cases[] = {
        {"floating", icaltime_from_string("20240115T101112"), nullptr, "01/15/2024", "10:11:12"},
        {"UTC", icaltime_from_string("20240715T101112Z"), nullptr, "07/15/2024", "13:11:12"},
        {"through the item's zone", icaltime_from_string("20240115T101112"), "America/New_York", "01/15/2024", "17:11:12"},
        {"a date", icaltime_from_string("19850301"), "America/New_York", "03/01/1985", "kept"},
        {"the null time", icaltime_null_time(), nullptr, "kept", "kept"},
    };
    for (const auto& c : cases)
    {
        // The marker text shows which outputs were left alone: a plain date sets the date but not
        // the time, and the null time sets neither.
        wxString date = "kept", time = "kept";
        CCSVFormatHandler::ConvertDateTime(c.value, c.zone ? icaltimezone_get_builtin_timezone(c.zone) : nullptr, date, time);
        EXPECT_EQ(date.utf8_string(), c.date) << c.name;
        EXPECT_EQ(time.utf8_string(), c.time) << c.name;
    }
}
}   // namespace

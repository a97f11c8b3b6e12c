// CSV import: files as two common programs write them become events and tasks that land in the
// store through the normal staging and show on their days; then the reading of single values
// (dates in their orders, times as people write them, reminders, percentages, priorities,
// statuses, categories) case by case.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "CSVTestSupport.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

namespace
{
// An events file as a desktop mail and calendar program exports it in a US locale: every
// field quoted, CR LF line ends, month-first dates, 12-hour times.
const std::string c_EventsFile =
    "\"Subject\",\"Start Date\",\"Start Time\",\"End Date\",\"End Time\",\"All day event\",\"Reminder on/off\","
    "\"Reminder Date\",\"Reminder Time\",\"Meeting Organizer\",\"Required Attendees\",\"Optional Attendees\","
    "\"Meeting Resources\",\"Billing Information\",\"Categories\",\"Description\",\"Location\",\"Mileage\","
    "\"Priority\",\"Private\",\"Sensitivity\",\"Show time as\"\r\n"
    "\"Dentist\",\"1/15/2024\",\"10:00:00 AM\",\"1/15/2024\",\"11:00:00 AM\",\"False\",\"True\",\"1/15/2024\","
    "\"9:45:00 AM\",\"Maria\",\"\",\"\",\"\",\"\",\"Health\",\"Bring the card\",\"Kamppi\",\"\",\"Normal\",\"True\","
    "\"Private\",\"2\"\r\n"
    "\"Christmas\",\"12/25/2024\",\"12:00:00 AM\",\"12/26/2024\",\"12:00:00 AM\",\"True\",\"False\",\"12/24/2024\","
    "\"6:00:00 PM\",\"\",\"\",\"\",\"\",\"\",\"Holiday;Family\",\"\",\"\",\"\",\"Normal\",\"False\",\"Normal\",\"3\"\r\n"
    "\"Team lunch\",\"3/4/2024\",\"1:30:00 PM\",\"3/4/2024\",\"2:30:00 PM\",\"False\",\"False\",\"\",\"\",\"\",\"\","
    "\"\",\"\",\"\",\"Work\",\"Upstairs \"\"Mensa\"\"\r\nsecond line\",\"Cafeteria, 2nd floor\",\"\",\"Normal\","
    "\"False\",\"Normal\",\"2\"\r\n"
    "\"Late call\",\"3/31/2024\",\"11:30:00 PM\",\"4/1/2024\",\"12:30:00 AM\",\"False\",\"True\",\"3/31/2024\","
    "\"11:00:00 PM\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"High\",\"False\",\"Normal\",\"2\"\r\n";

// A tasks file as a task manager writes it in a German locale: a byte-order mark, day-first
// dates with dots, 24-hour times without seconds, a decimal comma, and a blank last line.
const std::string c_TasksFile =
    "\xEF\xBB\xBFSubject,Start Date,Start Time,Due Date,Due Time,Reminder on/off,Reminder Date,Reminder Time,"
    "Date Completed,% Complete,Categories,Description,Priority,Private,Status\r\n"
    "Steuererkl\xC3\xA4rung,01.03.2024,09:00,15.03.2024,17:00,True,15.03.2024,16:30,,\"0,25\","
    "Finanzen;B\xC3\xBCro,Belege sammeln,High,False,In Progress\r\n"
    "Fenster putzen,,,,,False,,,10.02.2024,1,Haushalt,,low,False,Completed\r\n"
    "Urlaub buchen,05.02.2024,,20.02.2024,,True,19.02.2024,08:00,,50%,,,Normal,True,Done\r\n"
    "\r\n";

struct ExpectedItem
{
    const char* summary;
    bool event;
    std::vector<std::string> lines;     // lines the item's text holds
    std::vector<std::string> missing;   // property names it must not have
};

// Compares by position, so the importer has to keep the order of the rows. The size check keeps
// the index below within both lists; when it fails it returns from this function alone, and the
// calling test goes on.
void CheckItems(const CIcalComponentArray& items, const std::vector<ExpectedItem>& expected)
{
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        const ExpectedItem& e = expected[i];
        const std::string text = ItemText(items[i]);
        EXPECT_EQ(icalcomponent_isa(items[i]), e.event ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT) << e.summary;
        EXPECT_TRUE(HasLine(items[i], std::string("SUMMARY:") + e.summary)) << text;
        // The files have no column for a UID, so the importer has to give each item one.
        EXPECT_NE(icalcomponent_get_uid(items[i]), nullptr);
        for (const std::string& line : e.lines)
            EXPECT_TRUE(HasLine(items[i], line)) << e.summary << ": no " << line << " in\n" << text;
        // A line feed is put before the text so that its first line is searched like the others,
        // and before the name so that just line starts match: COMPLETED finds
        // COMPLETED;VALUE=DATE:20240210 but neither STATUS:COMPLETED nor PERCENT-COMPLETE.
        for (const std::string& name : e.missing)
            EXPECT_EQ(("\n" + text).find("\n" + name), std::string::npos) << e.summary << ": " << name << " in\n" << text;
    }
}

// Adds nothing to the fixture and gives these tests a suite name of their own. Of the two lists
// used below, m_Last has the items of the latest import, while m_Imported gathers those of
// several.
class CSVImportTest : public CCSVTest
{
};

TEST_F(CSVImportTest, EventsFileOfACalendarProgram)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    ASSERT_TRUE(Import(handler, c_EventsFile));
    // No setting names the month-first order; the file decides it. 1/15/2024 has a second number
    // above 12, which must be the day, and so 3/4/2024 further down is read as 4 March too.
    EXPECT_EQ(handler.GetReverseDate(), REVERSE_YES);
    // The times of an all-day row are dropped: Christmas gets plain dates although its cells hold
    // 12:00:00 AM. Its reminder is switched off, so the filled reminder date makes no alarm.
    // Triggers are differences to the start: 9:45 against 10:00 gives -PT15M. The priority is not
    // taken over for events, not even the High of Late call, and the CR LF inside a description
    // becomes one line feed.
    CheckItems(m_Last, {
        {"Dentist", true,
         {"DTSTART:20240115T100000", "DTEND:20240115T110000", "CATEGORIES:Health", "DESCRIPTION:Bring the card",
          "LOCATION:Kamppi", "CLASS:PRIVATE", "BEGIN:VALARM", "ACTION:AUDIO", "TRIGGER:-PT15M"},
         {"PRIORITY"}},
        {"Christmas", true,
         {"DTSTART;VALUE=DATE:20241225", "DTEND;VALUE=DATE:20241226", "CATEGORIES:Holiday", "CATEGORIES:Family"},
         {"BEGIN:VALARM", "CLASS"}},
        {"Team lunch", true,
         {"DTSTART:20240304T133000", "DTEND:20240304T143000", "DESCRIPTION:Upstairs \"Mensa\"\\nsecond line",
          "LOCATION:Cafeteria\\, 2nd floor"},
         {}},
        {"Late call", true, {"DTSTART:20240331T233000", "DTEND:20240401T003000", "TRIGGER:-PT30M"}, {"PRIORITY"}},
    });
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(CSVImportTest, TasksFileOfATaskManager)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    ASSERT_TRUE(Import(handler, c_TasksFile));
    // Every start date has both first numbers at most 12: nothing decided, "." reads day first.
    EXPECT_EQ(handler.GetReverseDate(), REVERSE_DUNNO);
    // Reminders of these tasks count from the due time, not from the start: 16:30 against 17:00
    // gives -PT30M, and 08:00 on 19 February against the 20th without a time, taken as midnight,
    // gives -PT16H. The completed share comes as 0,25, as 1 and as 50%, and becomes 25, 100 and
    // 50. High, Normal and low map to 1, 5 and 9. An unknown status is left out while the rest of
    // the task is kept.
    CheckItems(m_Last, {
        {"Steuererkl\xC3\xA4rung", false,
         {"DTSTART:20240301T090000", "DUE:20240315T170000", "TRIGGER:-PT30M", "PERCENT-COMPLETE:25",
          "STATUS:IN-PROCESS", "PRIORITY:1", "CATEGORIES:Finanzen", "CATEGORIES:B\xC3\xBCro",
          "DESCRIPTION:Belege sammeln"},
         {"CLASS", "COMPLETED"}},
        {"Fenster putzen", false,
         {"COMPLETED;VALUE=DATE:20240210", "PERCENT-COMPLETE:100", "PRIORITY:9", "STATUS:COMPLETED",
          "CATEGORIES:Haushalt"},
         {"DTSTART", "DUE", "BEGIN:VALARM"}},
        {"Urlaub buchen", false,
         {"DTSTART;VALUE=DATE:20240205", "DUE;VALUE=DATE:20240220", "TRIGGER:-PT16H", "PERCENT-COMPLETE:50",
          "PRIORITY:5", "CLASS:PRIVATE"},
         {"STATUS", "CATEGORIES"}},
    });
    // The blank last line makes no item; the unknown status is named.
    EXPECT_EQ(Warnings(), std::vector<std::string>{": Unknown status: Done"});
}

TEST_F(CSVImportTest, ImportedItemsLandInTheStoreOnTheirDays)
{
    CPluginManager table;
    table.RescanPlugins();
    // CreateHandler below asks for the handler by this name, so the two strings have to be the
    // same.
    table.RegisterHandlerConstructor("Comma Separated Values", &CCSVFormatHandler::Create);
    // The store is given a pointer to table and is declared after it, so it is destroyed first.
    auto store = std::make_unique<CCalendarManager>(&table);
    CCalendarHandler* calendar = store->CreateHandler("Imported", "Comma Separated Values");
    auto* handler = dynamic_cast<CCSVFormatHandler*>(calendar);
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(Import(*handler, c_EventsFile, "events.csv"));
    // A dropped file gets a handler of its own, so the events' month-first order stays there.
    CCSVFormatHandler tasksHandler(nullptr, "", "Comma Separated Values");
    ASSERT_TRUE(Import(tasksHandler, c_TasksFile, "tasks.csv"));
    // The list holds the items of both files, four events and three tasks, and all of them go to
    // the one calendar, whichever handler read them.
    for (icalcomponent* component : m_Imported)
        EXPECT_TRUE(store->AddComponent(component, {calendar}, 0));
    m_Imported.clear();   // the store owns them now
    bool success = false;
    EXPECT_TRUE(store->FlushComponents(success));
    EXPECT_TRUE(success);

    // wxDateTime::Month starts at 0 for January, so 1 is taken off: without that, day(2024, 1, 15)
    // would ask for 15 February. The return value of the query is dropped, because a day without
    // events is a valid answer here.
    auto day = [&](int year, int month, int dayOfMonth) {
        CComponentArray found;
        (void)store->GetComponent(found, wxDateTime(dayOfMonth, static_cast<wxDateTime::Month>(month - 1), year),
                                  COMPONENT_QUERY_EVENTS, nullptr);
        std::vector<std::string> summaries;
        for (CalendarComponent* component : found)
            summaries.push_back(icalcomponent_get_summary(component->component));
        return summaries;
    };
    typedef std::vector<std::string> Names;
    EXPECT_EQ(day(2024, 1, 15), Names{"Dentist"});
    EXPECT_EQ(day(2024, 1, 14), Names{});
    EXPECT_EQ(day(2024, 12, 25), Names{"Christmas"});
    // The end date of an all-day event is exclusive, so Christmas with its DTEND on 26 December
    // shows on the 25th alone.
    EXPECT_EQ(day(2024, 12, 26), Names{});
    EXPECT_EQ(day(2024, 3, 4), Names{"Team lunch"});
    EXPECT_EQ(day(2024, 4, 3), Names{});   // not read day first
    // From 23:30 to 00:30 the call touches two days and has to show on both.
    EXPECT_EQ(day(2024, 3, 31), Names{"Late call"});
    EXPECT_EQ(day(2024, 4, 1), Names{"Late call"});

    CComponentArray tasks;
    // Tasks are asked for with an invalid date, and all three must come back, including the
    // finished one that has neither a start nor a due date.
    EXPECT_TRUE(store->GetComponent(tasks, wxDateTime(), COMPONENT_QUERY_TODOS, nullptr));
    EXPECT_EQ(tasks.size(), 3u);
    for (CalendarComponent* task : tasks)
        EXPECT_EQ(task->handlers, CHandlerArray{calendar});
}

// An empty list of lines or missing names checks nothing, whereas an empty list of warnings
// demands that the import stays silent.
struct ValueCase
{
    const char* name;
    std::string file;                    // header and rows
    // Counts imported items from 0, not rows: blank rows make no item, so in the case with blank
    // lines item 0 is b.
    size_t item;                         // which imported item is checked
    std::vector<std::string> lines;      // lines it holds
    std::vector<std::string> missing;    // property names it lacks
    std::vector<std::string> warnings;   // logged, in order
};

// The date order is settled for the whole file before the first row is converted: 12/25/2024 in
// the second row makes 1/5/2024 in the first 5 January. If no start date decides, the separator
// does: with a slash 3/4/2024 is 4 March, with dots or dashes the same numbers are 3 April.
TEST_F(CSVImportTest, ValuesAsTheyAreWritten)
{
    // The time cases leave the End Date cell empty and so become tasks: an empty cell counts like
    // a column that is not there.
    const std::string timed = "Subject,Start Date,Start Time,End Date\n";
    // Rows under this header reach their value by counting commas: nine before % Complete, ten
    // before Priority, eleven before Status, twelve before Categories. A column added in the
    // middle shifts them all.
    const std::string task = "Subject,Start Date,Start Time,Due Date,Due Time,All day event,Reminder on/off,"
                             "Reminder Date,Reminder Time,% Complete,Priority,Status,Categories\n";
    // A bad value does not cost the item: an unknown date leaves DTSTART out, an unknown time
    // becomes midnight, and both are logged. 12:15 AM is hour 0 and 12:05:09 p.m. stays at 12,
    // while 13:00 PM is turned down. A percentage without its sign is a share of one, so 0.25
    // gives 25 and 3 would give 300 and is cut to 100; a text without a number gives 0 and no
    // message.
    const ValueCase cases[] = {
        // Day and month order.
        {"a later date decides month first", "Subject,Start Date\na,1/5/2024\nb,12/25/2024\n", 0,
         {"DTSTART;VALUE=DATE:20240105"}, {}, {}},
        {"day above 12 decides day first", "Subject,Start Date\na,25.12.2024\n", 0, {"DTSTART;VALUE=DATE:20241225"}, {}, {}},
        {"year first", "Subject,Start Date\na,2024-12-25\n", 0, {"DTSTART;VALUE=DATE:20241225"}, {}, {}},
        {"undecided slash reads month first", "Subject,Start Date\na,3/4/2024\n", 0, {"DTSTART;VALUE=DATE:20240304"}, {}, {}},
        {"undecided dot reads day first", "Subject,Start Date\na,3.4.2024\n", 0, {"DTSTART;VALUE=DATE:20240403"}, {}, {}},
        {"undecided dash reads day first", "Subject,Start Date\na,3-4-2024\n", 0, {"DTSTART;VALUE=DATE:20240403"}, {}, {}},
        {"two-digit year", "Subject,Start Date\na,12/25/24\n", 0, {"DTSTART;VALUE=DATE:20241225"}, {}, {}},
        {"date that does not exist", "Subject,Start Date\na,2/30/2024\n", 0, {}, {"DTSTART"},
         {": Unknown date value: 2/30/2024"}},
        {"year libical cannot hold", "Subject,Start Date\na,3887-05-06\n", 0, {}, {"DTSTART"},
         {": Unknown date value: 3887-05-06"}},
        {"date without three numbers", "Subject,Start Date\na,tomorrow\n", 0, {}, {"DTSTART"},
         {": Unknown date value: tomorrow"}},
        // Times as people write them.
        {"12-hour afternoon", timed + "a,1/15/2024,1:30:00 PM,\n", 0, {"DTSTART:20240115T133000"}, {}, {}},
        {"hours and minutes", timed + "a,1/15/2024,10:30,\n", 0, {"DTSTART:20240115T103000"}, {}, {}},
        {"midnight in 12 hours", timed + "a,1/15/2024,12:15 AM,\n", 0, {"DTSTART:20240115T001500"}, {}, {}},
        {"noon in 12 hours", timed + "a,1/15/2024,12:05:09 p.m.,\n", 0, {"DTSTART:20240115T120509"}, {}, {}},
        {"dot between hours and minutes", timed + "a,1/15/2024,10.30,\n", 0, {"DTSTART:20240115T103000"}, {}, {}},
        {"hour out of range", timed + "a,1/15/2024,25:00,\n", 0, {"DTSTART:20240115T000000"}, {},
         {": Unknown time value: 25:00"}},
        {"13 PM", timed + "a,1/15/2024,13:00 PM,\n", 0, {"DTSTART:20240115T000000"}, {},
         {": Unknown time value: 13:00 PM"}},
        // Kinds and all-day items.
        {"no end date makes a task", timed + "a,1/15/2024,10:00:00,\n", 0, {"BEGIN:VTODO"}, {"DTEND"}, {}},
        {"all-day event keeps its end date",
         "Subject,Start Date,Start Time,End Date,End Time,All day event\na,12/31/2024,10:00:00,12/31/2024,11:00:00,TRUE\n",
         0, {"DTSTART;VALUE=DATE:20241231", "DTEND;VALUE=DATE:20241231"}, {}, {}},
        {"all-day task keeps its start time", task + "a,1/15/2024,10:00:00,,,True,,,,,,,\n", 0,
         {"DTSTART:20240115T100000"}, {}, {}},
        // Categories, percentages, priorities, statuses.
        {"empty category pieces dropped", task + "a,,,,,,,,,,,,a;;b\n", 0, {"CATEGORIES:a", "CATEGORIES:b"}, {}, {}},
        {"category keeps its blank", task + "a,,,,,,,,,,,,a; b\n", 0, {"CATEGORIES:a", "CATEGORIES: b"}, {}, {}},
        {"fraction", task + "a,,,,,,,,,0.25,,,\n", 0, {"PERCENT-COMPLETE:25"}, {}, {}},
        {"fraction with a comma", task + "a,,,,,,,,,\"0,5\",,,\n", 0, {"PERCENT-COMPLETE:50"}, {}, {}},
        {"percentage", task + "a,,,,,,,,,75%,,,\n", 0, {"PERCENT-COMPLETE:75"}, {}, {}},
        {"no number", task + "a,,,,,,,,,half,,,\n", 0, {"PERCENT-COMPLETE:0"}, {}, {}},
        {"too much is all", task + "a,,,,,,,,,3,,,\n", 0, {"PERCENT-COMPLETE:100"}, {}, {}},
        {"more than any number", task + "a,,,,,,,,,100000000000%,,,\n", 0, {"PERCENT-COMPLETE:100"}, {}, {}},
        {"priority in lower case", task + "a,,,,,,,,,,high,,\n", 0, {"PRIORITY:1"}, {}, {}},
        {"unknown priority", task + "a,,,,,,,,,,Urgent,,\n", 0, {}, {"PRIORITY"}, {": Unknown priority: Urgent"}},
        {"status ignoring case", task + "a,,,,,,,,,,,not started,\n", 0, {"STATUS:NEEDS-ACTION"}, {}, {}},
        {"status canceled", task + "a,,,,,,,,,,,Canceled,\n", 0, {"STATUS:CANCELLED"}, {}, {}},
        {"status none", task + "a,,,,,,,,,,,None,\n", 0, {}, {"STATUS"}, {}},
        // Reminders.
        {"reminder before the start", timed.substr(0, timed.size() - 1) + ",Reminder on/off,Reminder Date,Reminder Time\n" +
                                          "a,1/15/2024,10:00:00,1/15/2024,True,1/15/2024,09:45:00\n",
         0, {"TRIGGER:-PT15M"}, {}, {}},
        {"reminder after the start", "Subject,Start Date,End Date,Reminder on/off,Reminder Date,Reminder Time\n"
                                     "a,1/15/2024,1/16/2024,True,1/15/2024,08:00\n",
         0, {"TRIGGER:PT8H"}, {}, {}},
        {"reminder of an event without start", "Subject,Start Date,End Date,Reminder on/off,Reminder Date,Reminder Time\n"
                                               "a,,1/16/2024,True,1/15/2024,08:00\n",
         0, {}, {"BEGIN:VALARM", "DTSTART"}, {}},
        {"reminder from the due time", task + "a,1/10/2024,09:00,1/15/2024,12:00,False,True,1/15/2024,11:30,,,,\n", 0,
         {"TRIGGER:-PT30M"}, {}, {}},
        {"reminder without a date", task + "a,1/10/2024,09:00,,,False,True,,,,,,\n", 0, {}, {"BEGIN:VALARM"},
         {": Unknown date value: "}},
        {"reminder switched off", task + "a,1/10/2024,09:00,,,False,False,1/10/2024,08:00,,,,\n", 0, {},
         {"BEGIN:VALARM"}, {}},
        // Texts.
        {"guard removed", "Subject,Start Date\n\"'=HYPERLINK(\"\"x\"\")\",\n", 0, {"SUMMARY:=HYPERLINK(\"x\")"}, {}, {}},
        {"Url", "Subject,Start Date,Url\na,,https://example.org/a?b=c\n", 0, {"URL:https://example.org/a?b=c"}, {}, {}},
        {"private", "Subject,Start Date,Private\na,,true\n", 0, {"CLASS:PRIVATE"}, {}, {}},
        {"blank lines make no item", "Subject,Start Date\n\n,\nb,\n", 0, {"SUMMARY:b"}, {}, {}},
    };
    // In the reminder cases above, an event measures from its start, and a start without a time
    // counts as midnight, so 08:00 on the same day gives the positive PT8H. A task with a due time
    // measures from that: 11:30 against 12:00 gives -PT30M although it starts days earlier. An
    // event without a start has nothing to measure from and gets no alarm.
    for (const ValueCase& c : cases)
    {
        CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
        // Called for its side effect: reading the warnings empties the list, so the check at the
        // end of the loop sees this case's messages alone.
        Warnings();
        ASSERT_TRUE(Import(handler, c.file)) << c.name;
        ASSERT_GT(m_Last.size(), c.item) << c.name;
        icalcomponent* item = m_Last[c.item];
        const std::string text = ItemText(item);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(item, line)) << c.name << ": no " << line << " in\n" << text;
        for (const std::string& name : c.missing)
            EXPECT_EQ(("\n" + text).find("\n" + name), std::string::npos) << c.name << ": " << name << " in\n" << text;
        EXPECT_EQ(Warnings(), c.warnings) << c.name;
    }
}

TEST_F(CSVImportTest, FilesThatAreRefused)
{
    // One row that is too long refuses the whole file, and no item of it is kept. The header needs
    // both a subject and a start date; a due date does not stand in for the latter.
    struct
    {
        const char* name;
        std::string file;
        std::string warning;
    } cases[] = {
        {"row longer than the header", "Subject,Start Date\na,1/1/2024,extra\n", ": Error in line: 2"},
        {"no start date column", "Subject,Due Date\na,1/1/2024\n", ": The file's header doesn't contain known fields."},
        {"no subject column", "Title,Start Date\na,1/1/2024\n", ": The file's header doesn't contain known fields."},
    };
    for (const auto& c : cases)
    {
        CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
        Warnings();
        EXPECT_FALSE(Import(handler, c.file)) << c.name;
        EXPECT_TRUE(m_Last.empty()) << c.name;
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning}) << c.name;
    }
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    const wxString missing = m_Dir.File("missing.csv");
    EXPECT_FALSE(handler.Import(m_Imported, missing));
    EXPECT_EQ(Warnings(), std::vector<std::string>{": Unable to open file: " + missing.utf8_string()});

    const wxString huge = m_Dir.File("huge.csv");
    // The header is a valid one, so that the size alone can cause the refusal. The truncate call
    // then stretches the file to 100 MB without writing data.
    ASSERT_TRUE(CTempDir::WriteFile(huge, "Subject,Start Date\n"));
    ASSERT_EQ(truncate(huge.fn_str(), 100L * 1024 * 1024), 0);
    EXPECT_FALSE(handler.Import(m_Imported, huge));
    EXPECT_TRUE(m_Imported.empty());
    EXPECT_EQ(Warnings(), std::vector<std::string>{": The file " + huge.utf8_string() +
                                                   " is larger than 32 MB and is not imported."});

    // A header alone imports nothing, and that is no failure.
    EXPECT_TRUE(Import(handler, "Subject,Start Date\n"));
    EXPECT_TRUE(m_Last.empty());
}

TEST_F(CSVImportTest, HandlerKeepsTheDecidedOrderForTheNextFile)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    ASSERT_TRUE(Import(handler, "Subject,Start Date\na,12/25/2024\n"));
    // On its own 3.4.2024 is undecided, and its dots would mean 3 April. The handler still carries
    // month first from 12/25/2024, and that outranks the separator, so the date becomes 4 March.
    ASSERT_TRUE(Import(handler, "Subject,Start Date\nb,3.4.2024\n"));
    ASSERT_EQ(m_Last.size(), 1u);
    EXPECT_TRUE(HasLine(m_Last[0], "DTSTART;VALUE=DATE:20240304"));
    // A file that decides otherwise changes it.
    ASSERT_TRUE(Import(handler, "Subject,Start Date\nc,25.12.2024\nd,3.4.2024\n"));
    EXPECT_EQ(handler.GetReverseDate(), REVERSE_NO);
    EXPECT_TRUE(HasLine(m_Last[1], "DTSTART;VALUE=DATE:20240403"));
}

TEST_F(CSVImportTest, SettingsFiltersAndFileNames)
{
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    EXPECT_FALSE(handler.GetStartDate().IsValid());
    EXPECT_FALSE(handler.GetEndDate().IsValid());
    // The array is indexed by the CSV_SETTINGS constants and ends with a null pointer at
    // CSV_SETTINGS_LAST, so a caller can walk it without a count.
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[CSV_SETTINGS_START_DATE]->name, "Start date");
    EXPECT_EQ(rows[CSV_SETTINGS_START_DATE]->type, SETTING_TYPE_DATE);
    EXPECT_EQ(rows[CSV_SETTINGS_END_DATE]->name, "End date");
    EXPECT_EQ(rows[CSV_SETTINGS_LAST], nullptr);
    rows[CSV_SETTINGS_START_DATE]->strData = "2024-01-10";
    rows[CSV_SETTINGS_END_DATE]->strData = "2024-01-20";
    handler.SetSettings(rows);
    EXPECT_EQ(handler.GetStartDate(), wxDateTime(10, wxDateTime::Jan, 2024));
    EXPECT_EQ(handler.GetEndDate(), wxDateTime(20, wxDateTime::Jan, 2024));
    // Both texts must be turned down, and the earlier dates stay in place. One has dots and the
    // day in front; the other has a letter behind a date that would otherwise move the start to 11
    // January.
    rows[CSV_SETTINGS_END_DATE]->strData = "20.01.2024";
    rows[CSV_SETTINGS_START_DATE]->strData = "2024-01-11x";
    handler.SetSettings(rows);
    EXPECT_EQ(handler.GetStartDate(), wxDateTime(10, wxDateTime::Jan, 2024));
    EXPECT_EQ(handler.GetEndDate(), wxDateTime(20, wxDateTime::Jan, 2024));
    handler.SetSettings(nullptr);

    EXPECT_EQ(handler.GetImportString(), "Comma Separated Values (*.csv)|*.csv");
    EXPECT_EQ(handler.GetExportString(), "Comma Separated Values (*.csv)|*.csv");
    // The last three letters decide, in either case and without a look at the dot, so datacsv
    // passes. Names shorter than three characters have to give false and must not be read from
    // before their start.
    const struct
    {
        const char* path;
        bool csv;
    } files[] = {{"/tmp/data.CSV", true}, {"/tmp/datacsv", true}, {"/tmp/data.cs", false}, {"sv", false}, {"", false}};
    for (const auto& f : files)
        EXPECT_EQ(handler.CanImport(f.path), f.csv) << f.path;
    // What the handler does not do.
    EXPECT_FALSE(handler.Read());
    EXPECT_FALSE(handler.Write({}));
}
}   // namespace

// The task editor in real windows: status, progress and priority read from a stored task and
// written back, a task whose status or due changes never keeps a completion date it no longer
// has, nor a percentage outside 0 to 100, nor a DURATION beside its DUE; sub-tasks when their
// parent is completed, saved as new or deleted; a new task filled from the group of a task list.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditorWindowFixture.h"
#include "Application/Editors/DialogTodo.h"
#include "Application/Settings/ComponentTemplate.h"

namespace
{
class EditorTaskTest : public EditorWindowFixture
{
protected:
    // A calendar "Home" holding one task per entry, UIDs "t0", "t1", ..., each with the given
    // property lines and, unless they have one or bDue is false, a DUE of 12 March 2027.
    CCalendarHandler* StoreTasks(const std::vector<std::string>& tasks, bool bDue = true)
    {
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n";
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            const bool due = bDue && tasks[i].find("DUE") == std::string::npos;
            text += "BEGIN:VTODO\r\nUID:t" + std::to_string(i) + "\r\nSUMMARY:Task\r\nDTSTAMP:20270101T080000Z\r\n" +
                    (due ? "DUE:20270312T100000Z\r\n" : "") + tasks[i] + "END:VTODO\r\n";
        }
        text += "END:VCALENDAR\r\n";
        EXPECT_TRUE(CTempDir::WriteFile(m_Dir.File("Home.ics"), text));
        CCalendarHandler* handler = Open("Home", m_Dir.File("Home.ics"));
        EXPECT_TRUE(handler->Read());
        const wxString last = wxString::Format("t%zu", tasks.size() - 1);
        // The wait moves the program's clock on, the longer the slower the read; the tests' own
        // time is set again after it.
        const int64_t now = m_Clock.Millis();
        EXPECT_TRUE(WaitFor([&] { return m_Store->GetComponent(last) != nullptr; }));
        m_Clock.SetMillis(now);
        return handler;
    }
    static CDialogComponent* Edit(size_t index)
    {
        return CControlWindow::OpenTodoDialog(wxString::Format("t%zu", index), TODOLIST_SORT_ALPHABETICALLY, nullptr,
                                              wxString(), wxString());
    }
    // The value of a property of the built task, "-" when it has none.
    static std::string Value(icalcomponent* task, icalproperty_kind kind)
    {
        icalproperty* property = icalcomponent_get_first_property(task, kind);
        return property ? icalproperty_get_value_as_string(property) : "-";
    }
};
}   // namespace

// Status, progress and priority as read from the task and as written back, unchanged, with
// the edge values of each.
TEST_F(EditorTaskTest, StatusProgressAndPriorityMapBothWays)
{
    const struct
    {
        const char* lines;
        int status, priority;
        const char* progress;
        const char* writtenStatus;
        const char* writtenPercent;
        const char* writtenPriority;
        const char* writtenCompleted;
    } cases[] = {
        {"STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nPRIORITY:3\r\n", 2, 3, "40 %", "IN-PROCESS", "40", "1", "-"},
        {"STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:100\r\nPRIORITY:4\r\n", 2, 3, "100 %", "IN-PROCESS", "100", "1", "-"},
        {"STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:0\r\n", 2, 0, "0 %", "IN-PROCESS", "0", "0", "-"},
        {"PRIORITY:7\r\n", 0, 1, "", "-", "-", "9", "-"},
        {"PRIORITY:9\r\nSTATUS:NEEDS-ACTION\r\n", 1, 1, "", "NEEDS-ACTION", "-", "9", "-"},
        {"PRIORITY:5\r\nSTATUS:CANCELLED\r\n", 4, 2, "", "CANCELLED", "-", "5", "-"},
        {"PRIORITY:1\r\n", 0, 3, "", "-", "-", "1", "-"},
        {"PRIORITY:0\r\n", 0, 0, "", "-", "-", "0", "-"},
        {"COMPLETED:20270301T100000Z\r\n", 3, 0, "", "COMPLETED", "-", "0", "20270301T100000Z"},
        {"STATUS:COMPLETED\r\nCOMPLETED:20270301T100000Z\r\nPERCENT-COMPLETE:100\r\n", 3, 0, "", "COMPLETED", "100",
         "0", "20270301T100000Z"},
    };
    std::vector<std::string> tasks;
    for (const auto& c : cases)
        tasks.push_back(c.lines);
    StoreTasks(tasks);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        CDialogComponent* editor = Edit(i);
        ASSERT_NE(editor, nullptr) << c.lines;
        EXPECT_EQ(Field<wxComboBox>(editor, 1045)->GetSelection(), c.status) << c.lines;
        EXPECT_EQ(Field<wxComboBox>(editor, 1046)->GetSelection(), c.priority) << c.lines;
        // What the boxes show for the index.
        const char* priorities[] = {"Not set", "Low", "Medium", "High"};
        const char* statuses[] = {"Not set", "Needs action", "In process", "Completed", "Cancelled"};
        EXPECT_EQ(Field<wxComboBox>(editor, 1046)->GetStringSelection(), priorities[c.priority]) << c.lines;
        EXPECT_EQ(Field<wxComboBox>(editor, 1045)->GetStringSelection(), statuses[c.status]) << c.lines;
        if (c.progress[0] != '\0')
        {
            EXPECT_EQ(Field<wxComboBox>(editor, 1048)->GetValue(), c.progress) << c.lines;
        }
        EXPECT_EQ(Field<wxComboBox>(editor, 1048)->IsShown(), c.status == 2) << c.lines;
        icalcomponent* built = editor->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
        EXPECT_EQ(Value(built, ICAL_STATUS_PROPERTY), c.writtenStatus) << c.lines;
        EXPECT_EQ(Value(built, ICAL_PERCENTCOMPLETE_PROPERTY), c.writtenPercent) << c.lines;
        EXPECT_EQ(Value(built, ICAL_PRIORITY_PROPERTY), c.writtenPriority) << c.lines;
        EXPECT_EQ(Value(built, ICAL_COMPLETED_PROPERTY), c.writtenCompleted) << c.lines;
        icalcomponent_free(built);
        editor->Destroy();
        PumpEvents(5);
    }
}

// A completed task changed in the editor is written consistently: another status drops the
// completion date, a changed due drops it too, and the percentage typed is held to 0..100.
TEST_F(EditorTaskTest, ChangedCompletedTaskIsWrittenConsistently)
{
    StoreTasks({"STATUS:COMPLETED\r\nCOMPLETED:20270301T100000Z\r\nPERCENT-COMPLETE:100\r\n"});
    const struct
    {
        int status;
        const char* progress;
        bool changeDue;
        const char* writtenStatus;
        const char* writtenPercent;
        const char* writtenCompleted;
    } cases[] = {
        {1, "", false, "NEEDS-ACTION", "100", "-"},
        {4, "", false, "CANCELLED", "100", "-"},
        {0, "", false, "-", "100", "-"},
        {2, "150 %", false, "IN-PROCESS", "100", "-"},
        {2, "-5 %", false, "IN-PROCESS", "0", "-"},
        {2, "60 % done", false, "IN-PROCESS", "60", "-"},
        {3, "", true, "COMPLETED", "100", "20270310T081500Z"},
        {3, "", false, "COMPLETED", "100", "20270301T100000Z"},
    };
    for (const auto& c : cases)
    {
        CDialogComponent* editor = Edit(0);
        ASSERT_NE(editor, nullptr);
        auto* status = Field<wxComboBox>(editor, 1045);
        status->SetSelection(c.status);
        Command(editor, wxEVT_COMBOBOX, status->GetId());
        if (c.progress[0] != '\0')
            Field<wxComboBox>(editor, 1048)->SetValue(c.progress);
        if (c.changeDue)
            Field<wxComboBox>(editor, 1006)->SetValue("11:30");
        icalcomponent* built = editor->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
        EXPECT_EQ(Value(built, ICAL_STATUS_PROPERTY), c.writtenStatus) << c.status << c.progress;
        EXPECT_EQ(Value(built, ICAL_PERCENTCOMPLETE_PROPERTY), c.writtenPercent) << c.status << c.progress;
        EXPECT_EQ(Value(built, ICAL_COMPLETED_PROPERTY), c.writtenCompleted) << c.status << c.progress;
        icalcomponent_free(built);
        editor->Destroy();
        PumpEvents(5);
    }
}

// Completing a task in its editor completes that task alone: its sub-tasks keep every line as
// they were, and completing a sub-task keeps its parent. A sub-task saved as new stays under
// the same parent, and deleting the parent takes every sub-task, at any depth, with it.
TEST_F(EditorTaskTest, CompletingATaskWithSubTasks)
{
    StoreTasks({"", "RELATED-TO:t0\r\nSTATUS:NEEDS-ACTION\r\n",
                "RELATED-TO:t1\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:20\r\n"});
    const auto complete = [&](size_t index) {
        CDialogComponent* editor = Edit(index);
        ASSERT_NE(editor, nullptr);
        auto* status = Field<wxComboBox>(editor, 1045);
        status->SetSelection(3);
        Command(editor, wxEVT_COMBOBOX, status->GetId());
        Press(editor, 5100);
        PumpEvents(20);
    };
    const std::vector<std::string> child = LinesOf("Home", "VTODO", "t1");
    const std::vector<std::string> grandchild = LinesOf("Home", "VTODO", "t2");
    ASSERT_FALSE(child.empty());

    complete(0);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "COMPLETED:20270310T081500Z"); })) << FileOf("Home");
    const std::vector<std::string> parent = LinesOf("Home", "VTODO", "t0");
    EXPECT_NE(std::find(parent.begin(), parent.end(), "STATUS:COMPLETED"), parent.end()) << FileOf("Home");
    EXPECT_EQ(LinesOf("Home", "VTODO", "t1"), child);
    EXPECT_EQ(LinesOf("Home", "VTODO", "t2"), grandchild);

    complete(2);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> lines = LinesOf("Home", "VTODO", "t2");
        return std::find(lines.begin(), lines.end(), "STATUS:COMPLETED") != lines.end();
    })) << FileOf("Home");
    const std::vector<std::string> done = LinesOf("Home", "VTODO", "t2");
    EXPECT_NE(std::find(done.begin(), done.end(), "RELATED-TO:t1"), done.end());
    EXPECT_EQ(LinesOf("Home", "VTODO", "t1"), child);

    // Saved as new, a sub-task is a second child of the same parent.
    CDialogComponent* copy = Edit(1);
    ASSERT_NE(copy, nullptr);
    Field<wxTextCtrl>(copy, 1000)->SetValue("Second child");
    Command(copy, wxEVT_MENU, CDialogComponent::ID_MENU_SAVE_AS_NEW);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "SUMMARY:Second child"); })) << FileOf("Home");
    const wxString copyId = copy->GetID();
    ASSERT_NE(copyId, "t1");
    const std::vector<std::string> second = LinesOf("Home", "VTODO", copyId);
    EXPECT_NE(std::find(second.begin(), second.end(), "RELATED-TO:t0"), second.end()) << FileOf("Home");
    copy->Destroy();
    PumpEvents(5);

    CDialogComponent* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    m_Answers = {MESSAGE_BUTTON_YES};
    Press(editor, 1050);
    EXPECT_TRUE(WaitFor([&] { return FileOf("Home").find("BEGIN:VTODO") == std::string::npos; })) << FileOf("Home");
    for (const wxString& uid : {wxString("t0"), wxString("t1"), wxString("t2"), copyId})
        EXPECT_EQ(m_Store->GetComponent(uid), nullptr) << uid;
}

// A new task from a task list's group starts in that group, whether the list hands the group
// value on in its own type (the menu) or as text (a double click): a category, a due or start
// day, a status or priority group, a location or a calendar. A value of another type fills
// nothing.
TEST_F(EditorTaskTest, NewTaskStartsInTheListsGroup)
{
    StoreTasks({""});
    Open("Work", m_Dir.File("Work.ics"));
    const wxDateTime june10(10, wxDateTime::Jun, 2027, 14, 0);
    const struct
    {
        eTodoListSorting sorting;
        wxVariant value;   // a string is handed on as the list's text
        int status, priority;
        const char* due;   // "yyyy-mm-dd hh:mm" with the box ticked, "-" unticked
        const char* start;
        const char* text;   // category, location or calendar box by the order
    } cases[] = {
        {TODOLIST_SORT_BY_PRIORITY, wxVariant(0L), 0, 3, "-", "-", ""},
        {TODOLIST_SORT_BY_PRIORITY, wxVariant("2"), 0, 1, "-", "-", ""},
        {TODOLIST_SORT_BY_PRIORITY, wxVariant("3"), 0, 0, "-", "-", ""},
        {TODOLIST_SORT_BY_STATUS, wxVariant(0L), 1, 0, "-", "-", ""},
        {TODOLIST_SORT_BY_STATUS, wxVariant(1L), 2, 0, "-", "-", ""},
        {TODOLIST_SORT_BY_STATUS, wxVariant("2"), 3, 0, "-", "-", ""},
        {TODOLIST_SORT_BY_STATUS, wxVariant("3"), 4, 0, "-", "-", ""},
        {TODOLIST_SORT_BY_DUE_DATE, wxVariant(june10), 0, 0, "2027-06-10 14:00", "-", ""},
        {TODOLIST_SORT_BY_DUE_DATE, wxVariant("20270610T000000"), 0, 0, "2027-06-10 0:00", "-", ""},
        {TODOLIST_SORT_BY_DUE_DATE, wxVariant(5L), 0, 0, "-", "-", ""},
        {TODOLIST_SORT_BY_START_DATE, wxVariant("20270611T000000"), 0, 0, "-", "2027-06-11 0:00", ""},
        {TODOLIST_SORT_BY_CATEGORY, wxVariant("Work"), 0, 0, "-", "-", "Work"},
        {TODOLIST_SORT_BY_LOCATION, wxVariant("Hall 3"), 0, 0, "-", "-", "Hall 3"},
        {TODOLIST_SORT_BY_CALENDAR, wxVariant("Work"), 0, 0, "-", "-", "Work"},
    };
    for (const auto& c : cases)
    {
        const std::string label = std::to_string(c.sorting) + " " + c.value.MakeString().ToStdString();
        const wxVariant value =
            c.value.GetType() == "string" ? CDialogTodo::GroupValueFromText(c.sorting, c.value.GetString()) : c.value;
        CDialogComponent* editor = CControlWindow::OpenTodoDialog(wxString(), c.sorting, &value, "Vevavo4::Todo", wxString());
        ASSERT_NE(editor, nullptr) << label;
        EXPECT_EQ(Field<wxComboBox>(editor, 1045)->GetSelection(), c.status) << label;
        EXPECT_EQ(Field<wxComboBox>(editor, 1046)->GetSelection(), c.priority) << label;
        const auto when = [&](int check, int date, int time) {
            if (!Field<wxCheckBox>(editor, check)->IsChecked())
                return std::string("-");
            return (Field<wxDatePickerCtrl>(editor, date)->GetValue().FormatISODate() + " " +
                    Field<wxComboBox>(editor, time)->GetValue()).ToStdString();
        };
        EXPECT_EQ(when(1043, 1005, 1006), c.due) << label;
        EXPECT_EQ(when(1042, 1003, 1004), c.start) << label;
        EXPECT_EQ(Field<wxCheckBox>(editor, 1007)->IsEnabled(), c.due[0] != '-' || c.start[0] != '-') << label;
        const int box = c.sorting == TODOLIST_SORT_BY_CATEGORY ? 1067 : c.sorting == TODOLIST_SORT_BY_LOCATION ? 1001 : 0;
        if (box != 0)
        {
            EXPECT_EQ(Field<wxComboBox>(editor, box)->GetValue(), c.text) << label;
        }
        if (c.sorting == TODOLIST_SORT_BY_CALENDAR)
        {
            EXPECT_EQ(Ctrl<wxComboBox>(editor, 1061)->GetValue(), c.text) << label;
        }
        if (c.sorting == TODOLIST_SORT_BY_PRIORITY)
        {
            icalcomponent* built = editor->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
            EXPECT_EQ(Value(built, ICAL_PRIORITY_PROPERTY), std::to_string(CDialogTodo::PriorityOf(c.priority))) << label;
            icalcomponent_free(built);
        }
        editor->Destroy();
        PumpEvents(5);
    }
}

// A task in a zone of its own shows that zone under the times and is edited and saved in it; a
// task in UTC or in its calendar's zone shows none and is edited in the calendar's zone.
TEST_F(EditorTaskTest, ATasksOwnZoneIsShownAndKept)
{
    const struct
    {
        const char* due;
        const char* zone;   // shown under the times, "" for none
        const char* time;   // the due time shown
    } cases[] = {
        {"DUE;TZID=Europe/Helsinki:20270312T100000\r\n", "Europe/Helsinki", "10:00"},
        {"DUE:20270312T100000Z\r\n", "", "11:00"},
        {"DUE;TZID=Europe/Berlin:20270312T100000\r\n", "", "10:00"},
    };
    std::vector<std::string> tasks;
    for (const auto& c : cases)
        tasks.push_back(c.due);
    StoreTasks(tasks)->SetTimeZone("Europe/Berlin");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        CDialogComponent* editor = Edit(i);
        ASSERT_NE(editor, nullptr) << c.due;
        auto* value = Ctrl<wxStaticText>(editor, 1076);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->IsShown(), c.zone[0] != '\0') << c.due;
        if (c.zone[0] != '\0')
        {
            EXPECT_EQ(value->GetLabel(), c.zone) << c.due;
        }
        EXPECT_EQ(Field<wxComboBox>(editor, 1006)->GetValue(), c.time) << c.due;
        if (i == 0)
            SaveShot(editor, "task-editor-zone");
        icalcomponent* built = editor->CreateComponent(ICAL_VTODO_COMPONENT, editor->FindCalendarTimezone());
        const icaltimetype due = icalcomponent_get_due(built);
        const icaltimetype stored = icalcomponent_get_due(m_Store->GetComponent(editor->GetID())->component);
        EXPECT_EQ(icaltime_as_timet_with_zone(due, icaltime_get_timezone(due)),
                  icaltime_as_timet_with_zone(stored, icaltime_get_timezone(stored)))
            << c.due << icalcomponent_as_ical_string(built);
        icalcomponent_free(built);
        editor->Destroy();
        PumpEvents(5);
    }

    // Saved, the file names the zone by a TZID that a VTIMEZONE of the same file defines, with
    // the zone's place name, so that any reader finds the same moment.
    CDialogComponent* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    Field<wxTextCtrl>(editor, 1000)->SetValue("Zoned");
    Press(editor, 5100);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "SUMMARY:Zoned"); })) << FileOf("Home");
    icalcomponent* file = icalparser_parse_string(FileOf("Home").c_str());
    ASSERT_NE(file, nullptr);
    icalcomponent* task = icalcomponent_get_first_component(file, ICAL_VTODO_COMPONENT);
    while (task && std::string(icalcomponent_get_uid(task)) != "t0")
        task = icalcomponent_get_next_component(file, ICAL_VTODO_COMPONENT);
    ASSERT_NE(task, nullptr);
    icalparameter* tzid =
        icalproperty_get_first_parameter(icalcomponent_get_first_property(task, ICAL_DUE_PROPERTY), ICAL_TZID_PARAMETER);
    ASSERT_NE(tzid, nullptr);
    icaltimezone* zone = icalcomponent_get_timezone(file, icalparameter_get_tzid(tzid));
    ASSERT_NE(zone, nullptr) << icalparameter_get_tzid(tzid) << "\n" << FileOf("Home");
    EXPECT_STREQ(icaltimezone_get_location(zone), "Europe/Helsinki");
    icaltimetype due = icalcomponent_get_due(task);
    due = icaltime_convert_to_zone(icaltime_set_timezone(&due, zone), icaltimezone_get_utc_timezone());
    EXPECT_STREQ(icaltime_as_ical_string(due), "20270312T080000Z");
    icalcomponent_free(file);
}

// Recurrence and alarms need a due date: without one the repeat box is unticked and disabled
// and the recurrence bar says why; alarms are refused with a note, also those of a stored task
// (one note each); unticking the due removes the rows. A recurring task says that changes
// apply to every occurrence.
TEST_F(EditorTaskTest, RecurrenceAndAlarmsNeedADueDate)
{
    m_Config->ShowCustomizeTip = false;
    StoreTasks({"BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"
                "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT9M\r\nEND:VALARM\r\n",
                "RRULE:FREQ=WEEKLY\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"},
               false);
    const auto recurrenceBar = [](CDialogComponent* editor) { return InfoText(editor, 1069); };
    const wxString askForDue = "The due date needs to be set before recurrence can be defined.";

    CDialogComponent* undated = Edit(0);
    ASSERT_NE(undated, nullptr);
    ASSERT_EQ(m_Context.informations.size(), 2u);
    for (const auto& box : m_Context.informations)
        EXPECT_EQ(box.title + "|" + box.message,
                  "Unable to add new alarm!|The due date needs to be specified for the task before it can have alarms.");
    EXPECT_TRUE(undated->GetAlarms().empty());
    EXPECT_FALSE(Ctrl<wxCheckBox>(undated, 1017)->IsEnabled());
    EXPECT_EQ(recurrenceBar(undated), askForDue);
    Press(undated, 1064);
    EXPECT_EQ(m_Context.informations.size(), 3u);
    EXPECT_TRUE(undated->GetAlarms().empty());

    // With a due date the alarm row is added and the repeat box can be ticked.
    auto* due = Field<wxCheckBox>(undated, 1043);
    due->SetValue(true);
    Command(undated, wxEVT_CHECKBOX, due->GetId(), 1);
    EXPECT_TRUE(Ctrl<wxCheckBox>(undated, 1017)->IsEnabled());
    EXPECT_EQ(recurrenceBar(undated), "");
    Press(undated, 1064);
    EXPECT_EQ(undated->GetAlarms().size(), 1u);
    Ctrl<wxCheckBox>(undated, 1017)->SetValue(true);

    due->SetValue(false);
    Command(undated, wxEVT_CHECKBOX, due->GetId(), 0);
    EXPECT_TRUE(undated->GetAlarms().empty());
    EXPECT_FALSE(Ctrl<wxCheckBox>(undated, 1017)->IsChecked());
    EXPECT_FALSE(Ctrl<wxCheckBox>(undated, 1017)->IsEnabled());
    EXPECT_EQ(recurrenceBar(undated), askForDue);
    EXPECT_EQ(m_Context.informations.size(), 3u);

    CDialogComponent* recurring = Edit(1);
    ASSERT_NE(recurring, nullptr);
    EXPECT_EQ(InfoText(recurring), "Changes to recurring event will apply to all instances.");
    // Saved without a due, the task keeps the rule it has.
    icalcomponent* built = recurring->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
    EXPECT_EQ(Value(built, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY");
    icalcomponent_free(built);
}

// A template gives a new task its start and due boxes, show in calendar, priority, status,
// progress and "Date only"; a template made from the editor holds them again, with the times
// of day only once a time was changed.
TEST_F(EditorTaskTest, TemplatesCarryTheTaskFields)
{
    StoreTasks({""});
    auto* editor = dynamic_cast<CDialogTodo*>(
        CControlWindow::OpenTodoDialog(wxString(), TODOLIST_SORT_ALPHABETICALLY, nullptr, wxString(), wxString()));
    ASSERT_NE(editor, nullptr);
    ComponentTemplate given;
    given.startDefined = true;
    given.dueDefined = true;
    given.showInCalendar = false;
    given.priority = 2;
    given.status = 2;
    given.progress = 30;
    given.allday = false;
    editor->SetFromTemplate(&given);
    EXPECT_TRUE(Field<wxCheckBox>(editor, 1042)->IsChecked());
    EXPECT_TRUE(Field<wxCheckBox>(editor, 1043)->IsChecked());
    EXPECT_FALSE(Field<wxCheckBox>(editor, 1049)->IsChecked());
    EXPECT_FALSE(Field<wxCheckBox>(editor, 1007)->IsChecked());
    EXPECT_EQ(Field<wxComboBox>(editor, 1046)->GetSelection(), 2);
    EXPECT_EQ(Field<wxComboBox>(editor, 1045)->GetSelection(), 2);
    EXPECT_EQ(Field<wxComboBox>(editor, 1048)->GetValue(), "30");

    const auto made = [&] { return std::unique_ptr<ComponentTemplate>(editor->CreateTemplate("Mine")); };
    std::unique_ptr<ComponentTemplate> untimed = made();
    ASSERT_TRUE(untimed);
    EXPECT_EQ(untimed->name, "Mine");
    EXPECT_TRUE(untimed->startDefined && untimed->dueDefined);
    EXPECT_FALSE(untimed->showInCalendar || untimed->allday || untimed->busy);
    EXPECT_EQ(untimed->priority, 2);
    EXPECT_EQ(untimed->status, 2);
    EXPECT_EQ(untimed->progress, 30);
    EXPECT_EQ(untimed->startTime, -1);
    EXPECT_EQ(untimed->endTime, -1);

    Field<wxComboBox>(editor, 1004)->SetValue("09:30");
    Command(editor, wxEVT_COMBOBOX, Field<wxComboBox>(editor, 1004)->GetId());
    Field<wxComboBox>(editor, 1006)->SetValue("17:00");
    Command(editor, wxEVT_COMBOBOX, Field<wxComboBox>(editor, 1006)->GetId());
    std::unique_ptr<ComponentTemplate> timed = made();
    EXPECT_EQ(timed->startTime, 9 * 60 + 30);
    EXPECT_EQ(timed->endTime, 17 * 60);
}

// A task series in UTC in a calendar with a zone keeps its UTC start and due, and the rule that
// counts UTC weekdays, when only its summary is edited.
TEST_F(EditorTaskTest, UtcSeriesKeepsItsTimesInACalendarWithAZone)
{
    StoreTasks({"DTSTART:20270322T230000Z\r\nDUE:20270322T233000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3;BYDAY=MO\r\n"})
        ->SetTimeZone("Europe/Helsinki");
    CDialogComponent* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    Field<wxTextCtrl>(editor, 1000)->SetValue("Edited");
    icalcomponent* task = editor->CreateComponent(ICAL_VTODO_COMPONENT, editor->FindCalendarTimezone());
    EXPECT_EQ(Value(task, ICAL_DTSTART_PROPERTY), "20270322T230000Z");
    EXPECT_EQ(Value(task, ICAL_DUE_PROPERTY), "20270322T233000Z");
    EXPECT_EQ(Value(task, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY;COUNT=3;BYDAY=MO");
    EXPECT_EQ(Value(task, ICAL_SUMMARY_PROPERTY), "Edited");
    icalcomponent_free(task);
}

// A task due a DURATION after its start shows that due date; once its times are written anew
// the due date is a DUE and the DURATION goes, never both in one task.
TEST_F(EditorTaskTest, ADurationGivesWayToTheDueWritten)
{
    StoreTasks({"DTSTART;TZID=Europe/Helsinki:20270312T100000\r\nDURATION:PT2H\r\n"}, false);
    CDialogComponent* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    auto* due = Field<wxComboBox>(editor, 1006);
    EXPECT_EQ(due->GetValue(), "12:00");
    due->SetValue("13:00");
    icalcomponent* task = editor->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
    EXPECT_EQ(Value(task, ICAL_DUE_PROPERTY), "20270312T110000Z");   // 13:00 in Helsinki
    EXPECT_EQ(Value(task, ICAL_DURATION_PROPERTY), "-");
    icalcomponent_free(task);
}

// The task editor in real windows: status, progress and priority read from a stored task and
// written back, and a task whose status or due changes never keeps a completion date it no
// longer has, nor a percentage outside 0 to 100.
#include <iterator>
#include <string>

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include "EditorWindowFixture.h"
#include "Application/Editors/DialogTodo.h"

namespace
{
class EditorTaskTest : public EditorWindowFixture
{
protected:
    // A calendar "Home" holding one task per entry, UIDs "t0", "t1", ..., each with the given
    // property lines.
    void StoreTasks(const std::vector<std::string>& tasks)
    {
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n";
        for (size_t i = 0; i < tasks.size(); ++i)
            text += "BEGIN:VTODO\r\nUID:t" + std::to_string(i) +
                    "\r\nSUMMARY:Task\r\nDTSTAMP:20270101T080000Z\r\nDUE:20270312T100000Z\r\n" + tasks[i] +
                    "END:VTODO\r\n";
        text += "END:VCALENDAR\r\n";
        ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("Home.ics"), text));
        CCalendarHandler* handler = Open("Home", m_Dir.File("Home.ics"));
        ASSERT_TRUE(handler->Read());
        const wxString last = wxString::Format("t%zu", tasks.size() - 1);
        ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent(last) != nullptr; }));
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
            EXPECT_EQ(Field<wxComboBox>(editor, 1048)->GetValue(), c.progress) << c.lines;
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

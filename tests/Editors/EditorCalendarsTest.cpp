// The calendar choice of the editors in real windows: only writable, enabled calendars that
// hold the item's kind are offered, the desktop window's calendar filter picks the one chosen,
// and a field the chosen calendar cannot hold is disabled with the reason shown, the user's
// text coming back when a calendar that holds it is chosen again.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditorWindowFixture.h"
#include "Application/Editors/DialogTodo.h"

namespace
{
class EditorCalendarsTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        // Local files standing in for calendars of the other types.
        for (const char* type : {"Office365", "Google Tasks"})
            m_Table.RegisterHandlerConstructor(type, &CiCalendarHandler::Create);
        Open("Home", m_Dir.File("Home.ics"));
        Add("Office", "Office365");
        Add("Tasks", "Google Tasks");
        Open("Locked", m_Dir.File("Locked.ics"))->SetReadOnly(true);
        Open("Off", m_Dir.File("Off.ics"))->SetEnabled(false);
    }
    CCalendarHandler* Add(const wxString& name, const wxString& type)
    {
        CCalendarHandler* handler = m_Store->CreateHandler(name, type);
        EXPECT_NE(handler, nullptr) << type;
        m_Config->GetCalendars().Add(name);
        return handler;
    }
    static wxArrayString Offered(CDialogComponent* editor) { return Ctrl<wxComboBox>(editor, 1061)->GetStrings(); }
    static void Choose(CDialogComponent* editor, const wxString& calendar)
    {
        auto* box = Ctrl<wxComboBox>(editor, 1061);
        ASSERT_NE(box->FindString(calendar, true), wxNOT_FOUND) << calendar;
        box->SetStringSelection(calendar);
        Command(editor, wxEVT_COMBOBOX, 1061);
    }
    static CDialogComponent* NewTask(const wxString& window = wxString())
    {
        return CControlWindow::OpenTodoDialog(wxString(), TODOLIST_SORT_ALPHABETICALLY, nullptr, window, wxString());
    }
    static wxString Joined(const wxArrayString& names) { return wxJoin(names, ';'); }
};
}   // namespace

// Each editor offers the writable, enabled calendars of its kind, in their configured order.
TEST_F(EditorCalendarsTest, OnlyWritableEnabledCalendarsOfTheKindAreOffered)
{
    CDialogComponent* event = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    EXPECT_EQ(Joined(Offered(event)), "Home;Office");
    CDialogComponent* task = NewTask();
    EXPECT_EQ(Joined(Offered(task)), "Home;Tasks");
}

// The calendar preselected from the desktop window's filter: its included calendars that are
// offered and not excluded, else the one offered calendar it does not exclude, else the first.
TEST_F(EditorCalendarsTest, TheWindowsFilterPicksTheCalendar)
{
    const struct
    {
        const char* included;
        const char* excluded;
        bool task;
        const char* chosen;
    } cases[] = {
        {"Office;Home", "", false, "Office"},
        {"Tasks;Home", "", false, "Home"},
        {"Office;Home", "Office", false, "Home"},
        {"", "Home", false, "Office"},
        {"", "", false, "Home"},
        {"Office;Tasks", "", true, "Tasks"},
        {"Locked;Off", "Tasks", true, "Home"},
    };
    for (const auto& c : cases)
    {
        m_Config->IncludedCalendars.Set("Vevavo4", "Month", c.included);
        m_Config->ExcludedCalendars.Set("Vevavo4", "Month", c.excluded);
        CDialogComponent* editor = c.task ? NewTask("Vevavo4::Month") : NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Ctrl<wxComboBox>(editor, 1061)->GetValue(), c.chosen) << c.included << " / " << c.excluded;
        editor->Destroy();
        PumpEvents(5);
    }
}

// A task list that holds no location, categories, URL, class, start, priority or progress
// disables those fields with the reason as their tip and empties them; choosing a calendar
// that holds them brings the user's text back. The summary and description stay as typed.
TEST_F(EditorCalendarsTest, FieldsTheCalendarCannotHoldAreDisabledAndTheTextComesBack)
{
    CDialogComponent* task = NewTask();
    Choose(task, "Home");
    auto* summary = Field<wxTextCtrl>(task, 1000);
    auto* location = Field<wxComboBox>(task, 1001);
    auto* url = Field<wxTextCtrl>(task, 1059);
    auto* description = Field<wxTextCtrl>(task, 1012);
    summary->SetValue("Buy stamps");
    location->SetValue("Post office");
    url->SetValue("https://example.org/stamps");
    description->SetValue("Ten of them");

    Choose(task, "Tasks");
    for (int id : {1001, 1059, 1067, 1002, 1042, 1046})
    {
        wxWindow* field = Field<wxWindow>(task, id);
        ASSERT_NE(field, nullptr) << id;
        EXPECT_FALSE(field->IsEnabled()) << id;
        EXPECT_EQ(field->GetToolTipText(), "The selected calendar cannot store this field.") << id;
    }
    EXPECT_EQ(location->GetValue(), "");
    EXPECT_EQ(url->GetValue(), "");
    EXPECT_EQ(summary->GetValue(), "Buy stamps");
    EXPECT_EQ(description->GetValue(), "Ten of them");
    EXPECT_TRUE(description->IsEnabled());
    icalcomponent* built = task->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
    EXPECT_EQ(icalcomponent_get_first_property(built, ICAL_LOCATION_PROPERTY), nullptr);
    icalcomponent_free(built);

    Choose(task, "Home");
    EXPECT_TRUE(location->IsEnabled());
    EXPECT_EQ(location->GetValue(), "Post office");
    EXPECT_EQ(url->GetValue(), "https://example.org/stamps");
    EXPECT_EQ(location->GetToolTipText(), "");
}

// A Google Tasks list holds dates without times, no recurrence and no alarms: choosing one
// ticks and disables "Date only", hides the times, removes the alarm rows, unticks and
// disables the repeat box and says why; the due is written as a date. Back on a local file
// "Date only" can be changed again.
TEST_F(EditorCalendarsTest, AGoogleTasksListHoldsDatesOnly)
{
    CDialogComponent* task = NewTask();
    Choose(task, "Home");
    auto* due = Field<wxCheckBox>(task, 1043);
    due->SetValue(true);
    Command(task, wxEVT_CHECKBOX, due->GetId(), 1);
    Press(task, 1064);
    ASSERT_EQ(task->GetAlarms().size(), 1u);
    auto* repeat = Ctrl<wxCheckBox>(task, 1017);
    repeat->SetValue(true);
    auto* dateOnly = Field<wxCheckBox>(task, 1007);
    EXPECT_TRUE(dateOnly->IsEnabled());
    EXPECT_FALSE(dateOnly->IsChecked());

    Choose(task, "Tasks");
    SaveShot(task, "task-editor-google-tasks");
    EXPECT_TRUE(dateOnly->IsChecked());
    EXPECT_FALSE(dateOnly->IsEnabled());
    EXPECT_FALSE(Field<wxComboBox>(task, 1006)->IsShown());
    EXPECT_TRUE(task->GetAlarms().empty());
    EXPECT_FALSE(Field<wxWindow>(task, 1064)->IsEnabled());
    EXPECT_FALSE(repeat->IsChecked());
    EXPECT_FALSE(repeat->IsEnabled());
    EXPECT_EQ(InfoText(task, 1069), "The selected calendar does not support recurrence.");
    icalcomponent* built = task->CreateComponent(ICAL_VTODO_COMPONENT, nullptr);
    EXPECT_TRUE(icalcomponent_get_due(built).is_date) << icalcomponent_as_ical_string(built);
    EXPECT_EQ(icalcomponent_count_components(built, ICAL_VALARM_COMPONENT), 0);
    icalcomponent_free(built);

    Choose(task, "Home");
    EXPECT_TRUE(dateOnly->IsEnabled());
    EXPECT_TRUE(repeat->IsEnabled());
}

// The alarm rows of the event editor in real windows: what a VALARM reads as, what a row
// writes, that an alarm left as it was read is written back as it came (also one another
// program made to run a program), and how many rows the chosen calendars allow.
#include <iterator>
#include <string>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include "EditorWindowFixture.h"

namespace
{
class EditorAlarmsTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        // Local files standing in for calendars of types with fewer alarms.
        m_Table.RegisterHandlerConstructor("Office365", &CiCalendarHandler::Create);
        m_Table.RegisterHandlerConstructor("Google Calendar (v3)", &CiCalendarHandler::Create);
        m_Table.RegisterHandlerConstructor("Google Tasks", &CiCalendarHandler::Create);
    }

    // A calendar of the type, listed in the settings, holding nothing.
    void AddCalendar(const wxString& name, const wxString& type)
    {
        CCalendarHandler* handler = m_Store->CreateHandler(name, type);
        ASSERT_NE(handler, nullptr) << type;
        m_Config->GetCalendars().Add(name);
    }

    // A calendar "Home" holding one event per entry, UIDs "e0", "e1", ..., each with the
    // VALARMs given as their property lines.
    void StoreEvents(const std::vector<std::vector<std::string>>& events)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < events.size(); ++i)
        {
            std::string lines = "UID:e" + std::to_string(i) + "\r\nSUMMARY:Alarmed\r\nDTSTAMP:20270101T080000Z\r\n"
                                "DTSTART:20270310T110000Z\r\nDTEND:20270310T120000Z\r\n";
            for (const std::string& alarm : events[i])
                lines += "BEGIN:VALARM\r\n" + alarm + "END:VALARM\r\n";
            texts.push_back(lines);
        }
        OpenWith("Home", texts);
        const wxString last = wxString::Format("e%zu", events.size() - 1);
        EXPECT_TRUE(WaitFor([&] { return m_Store->GetComponent(last) != nullptr; }));
    }
    static CDialogComponent* Edit(size_t index)
    {
        return CControlWindow::OpenEventDialog(wxString::Format("e%zu", index), nullptr, false, wxString());
    }

    // The VALARMs of a component as libical writes them, one text each.
    static std::vector<std::string> AlarmTexts(icalcomponent* component)
    {
        std::vector<std::string> texts;
        for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
            texts.push_back(icalcomponent_as_ical_string(alarm));
        return texts;
    }
    // The VALARMs the editor would save.
    static std::vector<std::string> Built(CDialogComponent* editor)
    {
        icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, nullptr);
        std::vector<std::string> texts = AlarmTexts(built);
        icalcomponent_free(built);
        return texts;
    }
    static void Choose(CDialogComponent* editor, const wxString& calendar)
    {
        auto* box = Ctrl<wxComboBox>(editor, 1061);
        ASSERT_NE(box->FindString(calendar, true), wxNOT_FOUND) << calendar;
        box->SetStringSelection(calendar);
        Command(editor, wxEVT_COMBOBOX, 1061);
    }
    static wxWindow* AddButton(CDialogComponent* editor) { return Field<wxWindow>(editor, 1064); }
    static std::vector<int> Amounts(CDialogComponent* editor)
    {
        std::vector<int> amounts;
        for (const AlarmControl* alarm : editor->GetAlarms())
            amounts.push_back(alarm->AlarmTime->GetValue());
        return amounts;
    }
};
}   // namespace

// Each VALARM reads into the largest whole unit of the minutes ahead; an AUDIO alarm's
// attachment is its sound, any other action's attachment is not. Left as read, every alarm is
// written back exactly as it came: a trigger after the start, one at a date and time, and the
// attachment of an alarm that names a program stay in the file and are never run.
TEST_F(EditorAlarmsTest, AlarmsReadIntoRowsAndAreWrittenBackAsTheyCame)
{
    const struct
    {
        const char* lines;
        int amount, unit, method;
        const char* file;
        bool noSound;
    } cases[] = {
        {"ACTION:AUDIO\r\nTRIGGER:-PT180M\r\n", 3, 1, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-PT90M\r\n", 90, 0, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-PT1440M\r\n", 1, 2, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-PT120H\r\n", 5, 2, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:PT15M\r\n", -15, 0, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER;VALUE=DATE-TIME:20270310T090000Z\r\n", 0, 0, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-PT30S\r\n", 0, 0, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-P1000D\r\n", 999, 2, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-PT5M\r\nATTACH:file:///home/user/bell.wav\r\n", 5, 0, 0,
         "file:///home/user/bell.wav", false},
        {"ACTION:PROCEDURE\r\nTRIGGER:-PT5M\r\nATTACH:file:///bin/sh\r\n", 5, 0, 0, "", false},
        {"ACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:Go\r\nATTACH:file:///tmp/x.wav\r\n", 5, 0, 0, "", false},
        {"ACTION:AUDIO\r\nTRIGGER:-PT5M\r\nX-TOSKAVELIN-ALARM-TYPE:EMAIL\r\nX-TOSKAVELIN-ALARM-NOSOUND:0\r\n", 5, 0, 1,
         "", true},
        {"ACTION:AUDIO\r\nTRIGGER;RELATED=END:-PT2H\r\nX-TOSKAVELIN-ALARM-TYPE:sms\r\nX-OTHER;P=1:kept\r\n", 2, 1, 2,
         "", false},
    };
    std::vector<std::vector<std::string>> events;
    for (const auto& c : cases)
        events.push_back({c.lines});
    StoreEvents(events);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        CDialogComponent* editor = Edit(i);
        ASSERT_NE(editor, nullptr) << c.lines;
        ASSERT_EQ(editor->GetAlarms().size(), 1u) << c.lines;
        const AlarmControl* row = editor->GetAlarms()[0];
        EXPECT_EQ(row->AlarmTime->GetValue(), c.amount) << c.lines;
        EXPECT_EQ(row->AlarmChoise->GetSelection(), c.unit) << c.lines;
        EXPECT_EQ(row->AlarmMethod->GetSelection(), c.method) << c.lines;
        EXPECT_EQ(row->strAlarmFile, c.file) << c.lines;
        EXPECT_EQ(row->bAlarmNoSound, c.noSound) << c.lines;
        EXPECT_EQ(Built(editor), AlarmTexts(m_Store->GetComponent(editor->GetID())->component)) << c.lines;
        editor->Destroy();
        PumpEvents(5);
    }
}

// A row the user adds or changes is written in our own form: an AUDIO alarm whose trigger is
// the amount ahead in seconds, its method, and its sound only when it has one; with a Google
// calendar chosen no alarm lies more than 28 days ahead.
TEST_F(EditorAlarmsTest, ChangedRowsAreWrittenInOurForm)
{
    AddCalendar("Google", "Google Calendar (v3)");
    const struct
    {
        int amount, unit, method;
        const char* calendar;
        const char* trigger;
        const char* type;
    } cases[] = {
        {15, 0, 0, "Home", "TRIGGER:-PT15M", "alert"},
        {-15, 0, 2, "Home", "TRIGGER:PT15M", "sms"},
        {3, 1, 1, "Home", "TRIGGER:-PT3H", "email"},
        {40, 2, 0, "Home", "TRIGGER:-P40D", "alert"},
        {40, 2, 0, "Google", "TRIGGER:-P4W", "alert"},
        {27, 2, 0, "Google", "TRIGGER:-P27D", "alert"},
    };
    StoreEvents({{"ACTION:PROCEDURE\r\nTRIGGER:PT0S\r\nATTACH:file:///bin/sh\r\n"}});
    for (const auto& c : cases)
    {
        CDialogComponent* editor = Edit(0);
        ASSERT_NE(editor, nullptr);
        Choose(editor, c.calendar);
        ASSERT_EQ(editor->GetAlarms().size(), 1u);
        AlarmControl* row = editor->GetAlarms()[0];
        row->AlarmTime->SetValue(c.amount);
        row->AlarmChoise->SetSelection(c.unit);
        row->AlarmMethod->SetSelection(c.method);
        const std::vector<std::string> built = Built(editor);
        ASSERT_EQ(built.size(), 1u);
        const std::string expected = std::string("BEGIN:VALARM\r\nACTION:AUDIO\r\n") + c.trigger +
                                     "\r\nX-TOSKAVELIN-ALARM-TYPE:" + c.type + "\r\nEND:VALARM\r\n";
        EXPECT_EQ(built[0], expected) << c.amount << " " << c.calendar;
        editor->Destroy();
        PumpEvents(5);
    }

    // The add button's row: the default amount in minutes, alert, the default sound.
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    Press(editor, 1064);
    ASSERT_EQ(editor->GetAlarms().size(), 1u);
    EXPECT_EQ(Built(editor),
              std::vector<std::string>{"BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\n"
                                       "X-TOSKAVELIN-ALARM-TYPE:alert\r\nEND:VALARM\r\n"});
    EXPECT_TRUE(editor->IsModified());
}

// The rows the chosen calendars allow: five in a local file, one in an Office365 calendar
// (the most recent row staying); the add button is
// disabled at the limit, and more than five VALARMs fill five rows.
TEST_F(EditorAlarmsTest, TheChosenCalendarLimitsTheRows)
{
    AddCalendar("Office", "Office365");
    const char* six[] = {"1", "2", "3", "4", "5", "6"};
    std::vector<std::string> alarms;
    for (const char* minutes : six)
        alarms.push_back(std::string("ACTION:AUDIO\r\nTRIGGER:-PT") + minutes + "M\r\n");
    StoreEvents({alarms});
    CDialogComponent* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Amounts(editor), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(editor->GetMaxAlarmCount(), 5);
    EXPECT_FALSE(AddButton(editor)->IsEnabled());
    EXPECT_EQ(Built(editor).size(), 5u);

    // Removing one row enables the add button again.
    Command(editor->GetAlarms()[0]->AlarmRemove, wxEVT_BUTTON, 1065);
    PumpEvents(5);
    EXPECT_EQ(Amounts(editor), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(AddButton(editor)->IsEnabled());

    Choose(editor, "Office");
    EXPECT_EQ(editor->GetMaxAlarmCount(), 1);
    EXPECT_EQ(Amounts(editor), (std::vector<int>{5}));
    EXPECT_FALSE(AddButton(editor)->IsEnabled());
    Press(editor, 1064);
    EXPECT_EQ(Amounts(editor), (std::vector<int>{5}));
}

// The alarm rows offer their delivery method only while a Google calendar is chosen, rows added
// then included; a calendar of any other type hides it.
TEST_F(EditorAlarmsTest, MethodBoxesShowOnlyForGoogleCalendars)
{
    AddCalendar("Google", "Google Calendar (v3)");
    AddCalendar("Office", "Office365");
    StoreEvents({{"ACTION:AUDIO\r\nTRIGGER:-PT5M\r\n"}});
    CDialogComponent* editor = Edit(0);
    ASSERT_NE(editor, nullptr);
    const auto shown = [&] {
        std::vector<bool> methods;
        for (const AlarmControl* alarm : editor->GetAlarms())
            methods.push_back(alarm->AlarmMethod->IsShown());
        return methods;
    };
    EXPECT_EQ(shown(), std::vector<bool>{false});
    Choose(editor, "Google");
    EXPECT_EQ(shown(), std::vector<bool>{true});
    Press(editor, 1064);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
    Choose(editor, "Home");
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
    Choose(editor, "Office");
    EXPECT_EQ(shown(), std::vector<bool>{false});
}

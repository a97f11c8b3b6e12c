// The event editor in real windows on a local calendar file: an all-day event's DTEND is
// exclusive and after its DTSTART; every field of the editor comes back after a save and a
// reopen; what another program wrote that the editor does not show stays byte for byte; a
// DURATION goes once the end is written as DTEND; a new birthday is offered a yearly repeat.
#include <algorithm>
#include <iterator>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "EditorWindowFixture.h"

namespace
{
class EditorEventTest : public EditorWindowFixture
{
protected:
    static CDialogComponent* Edit(const wxString& uid)
    {
        return CControlWindow::OpenEventDialog(uid, nullptr, false, wxString());
    }
    static std::string Value(icalcomponent* event, icalproperty_kind kind)
    {
        icalproperty* property = icalcomponent_get_first_property(event, kind);
        return property ? icalproperty_get_value_as_string(property) : "-";
    }
};
}   // namespace

// An all-day event shows its last day as the end and writes the day after it as a DATE,
// always after DTSTART, also when the stored DTEND is missing or not after the start.
TEST_F(EditorEventTest, AllDayEndIsExclusiveAndAfterTheStart)
{
    const struct
    {
        const char* lines;
        const char* shownEnd;
        const char* writtenEnd;
    } cases[] = {
        {"DTSTART;VALUE=DATE:20270501\r\nDTEND;VALUE=DATE:20270502\r\n", "2027-05-01", "20270502"},
        {"DTSTART;VALUE=DATE:20270501\r\nDTEND;VALUE=DATE:20270504\r\n", "2027-05-03", "20270504"},
        {"DTSTART;VALUE=DATE:20270501\r\n", "2027-05-01", "20270502"},
        {"DTSTART;VALUE=DATE:20270501\r\nDTEND;VALUE=DATE:20270501\r\n", "2027-05-01", "20270502"},
        {"DTSTART;VALUE=DATE:20270501\r\nDTEND;VALUE=DATE:20270420\r\n", "2027-05-01", "20270502"},
    };
    std::vector<std::string> events;
    for (size_t i = 0; i < std::size(cases); ++i)
        events.push_back("UID:d" + std::to_string(i) + "\r\nSUMMARY:Day\r\nDTSTAMP:20270101T080000Z\r\n" +
                         cases[i].lines);
    OpenWith("Home", events);
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("d4") != nullptr; }));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        CDialogComponent* editor = Edit(wxString::Format("d%zu", i));
        ASSERT_NE(editor, nullptr) << c.lines;
        EXPECT_TRUE(Field<wxCheckBox>(editor, 1007)->IsChecked()) << c.lines;
        EXPECT_EQ(Field<wxDatePickerCtrl>(editor, 1005)->GetValue().FormatISODate(), c.shownEnd) << c.lines;
        icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, nullptr);
        EXPECT_EQ(Value(built, ICAL_DTSTART_PROPERTY), "20270501") << c.lines;
        EXPECT_EQ(Value(built, ICAL_DTEND_PROPERTY), c.writtenEnd) << c.lines;
        icalcomponent_free(built);
        editor->Destroy();
        PumpEvents(5);
    }
}

// An event whose end is a DURATION keeps it while its times are left alone; once they are
// written anew the end is a DTEND and the DURATION goes, never both in one event.
TEST_F(EditorEventTest, ADurationGivesWayToTheEndWritten)
{
    OpenWith("Home", {"UID:dur\r\nSUMMARY:Long\r\nDTSTAMP:20270101T080000Z\r\n"
                      "DTSTART;TZID=Europe/Helsinki:20270312T100000\r\nDURATION:PT1H30M\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("dur") != nullptr; }));
    const struct
    {
        const char* name;
        int field;           // the time box changed, 0: only the summary
        const char* value;
        const char* dtend;   // "-": none
        const char* duration;
    } cases[] = {
        {"summary only", 0, "", "-", "PT1H30M"},
        {"end", 1006, "12:00", "20270312T100000Z", "-"},   // 12:00 in Helsinki
        {"start", 1004, "09:00", nullptr, "-"},
    };
    for (const auto& c : cases)
    {
        CDialogComponent* editor = Edit("dur");
        ASSERT_NE(editor, nullptr) << c.name;
        EXPECT_EQ(Field<wxComboBox>(editor, 1006)->GetValue(), "11:30") << c.name;
        Field<wxTextCtrl>(editor, 1000)->SetValue("Longer");
        if (c.field != 0)
            Field<wxComboBox>(editor, c.field)->SetValue(c.value);
        icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, nullptr);
        if (c.dtend)
            EXPECT_EQ(Value(built, ICAL_DTEND_PROPERTY), c.dtend) << c.name;
        else
            EXPECT_NE(Value(built, ICAL_DTEND_PROPERTY), "-") << c.name;
        EXPECT_EQ(Value(built, ICAL_DURATION_PROPERTY), c.duration) << c.name;
        icalcomponent_free(built);
        editor->Destroy();
        PumpEvents(5);
    }
}

// Every field filled in a new event (times in a named zone, categories, class, URL, alarms of
// each method) is in the file as libical reads it and shows the same after a reopen; an
// event another program wrote keeps every property the editor does not show, byte for byte,
// after an edit.
TEST_F(EditorEventTest, EveryFieldRoundTripsAndOtherProgramsPropertiesStay)
{
    const std::string foreign[] = {
        "X-OTHER-APP-COLOR;X-PARAM=\"a;b\":#ff8800",
        "ATTENDEE;CN=Ann Example;ROLE=REQ-PARTICIPANT:mailto:ann@example.org",
        "ORGANIZER;CN=Bob:mailto:bob@example.org",
        "X-OTHER-APP-NOTE:line one\\nline two\\, with comma",
    };
    std::string lines = "UID:foreign\r\nSUMMARY:Theirs\r\nDTSTAMP:20270101T080000Z\r\n"
                        "DTSTART;TZID=Europe/Helsinki:20270312T100000\r\nDTEND;TZID=Europe/Helsinki:20270312T110000\r\n";
    for (const std::string& line : foreign)
        lines += line + "\r\n";
    OpenWith("Home", {lines});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("foreign") != nullptr; }));

    CDialogComponent* editor = Edit("foreign");
    ASSERT_NE(editor, nullptr);
    Field<wxTextCtrl>(editor, 1000)->SetValue("Ours now");
    Field<wxComboBox>(editor, 1001)->SetValue("Hall 3");
    Field<wxTextCtrl>(editor, 1012)->SetValue("Agenda\nfirst, then lunch");
    Field<wxTextCtrl>(editor, 1059)->SetValue("https://example.org/meeting");
    Field<wxComboBox>(editor, 1067)->SetValue("Work");
    Field<wxChoice>(editor, 1002)->SetSelection(2);
    for (int method = 0; method < 3; ++method)
    {
        Press(editor, 1064);
        ASSERT_EQ(editor->GetAlarms().size(), static_cast<size_t>(method + 1));
        AlarmControl* row = editor->GetAlarms().back();
        row->AlarmTime->SetValue(method + 1);
        row->AlarmChoise->SetSelection(method);
        row->AlarmMethod->SetSelection(method);
    }
    Press(editor, 5100);
    PumpEvents(20);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "Ours now"); })) << FileOf("Home");

    const std::vector<std::string> saved = LinesOf("Home", "VEVENT", "foreign");
    for (const std::string& line : foreign)
        EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end()) << line << "\n" << FileOf("Home");
    icalcomponent* event = EventIn("Home", "foreign");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(Value(event, ICAL_SUMMARY_PROPERTY), "Ours now");
    EXPECT_EQ(Value(event, ICAL_LOCATION_PROPERTY), "Hall 3");
    EXPECT_EQ(Value(event, ICAL_CATEGORIES_PROPERTY), "Work");
    EXPECT_EQ(Value(event, ICAL_CLASS_PROPERTY), "PUBLIC");
    EXPECT_EQ(Value(event, ICAL_URL_PROPERTY), "https://example.org/meeting");
    EXPECT_EQ(Value(event, ICAL_DTSTART_PROPERTY), "20270312T100000");
    const std::string zone = icalparameter_get_tzid(icalproperty_get_first_parameter(
        icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY), ICAL_TZID_PARAMETER));
    EXPECT_TRUE(wxString(zone).EndsWith("Europe/Helsinki")) << zone;
    EXPECT_EQ(icalcomponent_count_components(event, ICAL_VALARM_COMPONENT), 3);
    icalcomponent_free(event);

    CDialogComponent* reopened = Edit("foreign");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Field<wxTextCtrl>(reopened, 1000)->GetValue(), "Ours now");
    EXPECT_EQ(Field<wxComboBox>(reopened, 1001)->GetValue(), "Hall 3");
    EXPECT_EQ(Field<wxTextCtrl>(reopened, 1012)->GetValue(), "Agenda\nfirst, then lunch");
    EXPECT_EQ(Field<wxTextCtrl>(reopened, 1059)->GetValue(), "https://example.org/meeting");
    EXPECT_EQ(Field<wxComboBox>(reopened, 1067)->GetValue(), "Work");
    EXPECT_EQ(Field<wxChoice>(reopened, 1002)->GetSelection(), 2);
    EXPECT_EQ(Field<wxComboBox>(reopened, 1004)->GetValue(), "10:00");
    EXPECT_EQ(Field<wxComboBox>(reopened, 1006)->GetValue(), "11:00");
    ASSERT_EQ(reopened->GetAlarms().size(), 3u);
    SaveShot(reopened, "event-editor-filled");
    Press(reopened, CDialogComponent::ID_PAGE_ADDITIONAL);
    SaveShot(reopened, "event-editor-alarms");
    Press(reopened, CDialogComponent::ID_PAGE_GENERAL);
    for (int method = 0; method < 3; ++method)
    {
        const AlarmControl* row = reopened->GetAlarms()[method];
        EXPECT_EQ(row->AlarmTime->GetValue(), method + 1);
        EXPECT_EQ(row->AlarmChoise->GetSelection(), method);
        EXPECT_EQ(row->AlarmMethod->GetSelection(), method);
    }
    EXPECT_FALSE(reopened->IsModified());
}

// A new event whose first category is a birthday or an anniversary and that does not repeat
// asks, at each build, whether it repeats every year; Yes sets the recurrence page to every
// year without end, and the event is written with that rule. An event with another first category, one that repeats already and one
// that was stored before never ask.
TEST_F(EditorEventTest, ANewBirthdayIsOfferedAYearlyRepeat)
{
    OpenWith("Home", {"UID:stored\r\nSUMMARY:Ann\r\nDTSTAMP:20270101T080000Z\r\nCATEGORIES:Birthday\r\n"
                      "DTSTART;VALUE=DATE:20270501\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("stored") != nullptr; }));
    const wxString question = "Toskavelin|You have created a birthday or anniversary but didn't define any "
                              "recurrence.\nDo you want to make the event repeat every year?";
    const struct
    {
        const char* categories;
        bool stored, repeating;
        int answer;
        size_t asked;   // over two builds
        bool yearly;
    } cases[] = {
        {"Birthday", false, false, MESSAGE_BUTTON_YES, 1, true},
        {"Anniversary", false, false, MESSAGE_BUTTON_NO, 2, false},
        {"Our Anniversary party", false, false, MESSAGE_BUTTON_NO, 2, false},
        {"Work;Birthday", false, false, MESSAGE_BUTTON_YES, 0, false},
        {"Work", false, false, MESSAGE_BUTTON_YES, 0, false},
        {"Birthday", false, true, MESSAGE_BUTTON_YES, 0, false},
        {"Birthday", true, false, MESSAGE_BUTTON_YES, 0, false},
    };
    for (const auto& c : cases)
    {
        m_Asked.clear();
        m_Answers = {c.answer, c.answer};
        CDialogComponent* editor = c.stored ? Edit("stored") : NewEvent(wxDateTime(1, wxDateTime::May, 2027));
        ASSERT_NE(editor, nullptr) << c.categories;
        Field<wxComboBox>(editor, 1067)->SetValue(c.categories);
        auto* repeat = Ctrl<wxCheckBox>(editor, 1017);
        auto* frequency = Ctrl<wxComboBox>(editor, 1019);
        frequency->SetSelection(1);
        repeat->SetValue(c.repeating);
        std::string rule;
        for (int build = 0; build < 2; ++build)
        {
            icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, nullptr);
            rule = Value(built, ICAL_RRULE_PROPERTY);
            icalcomponent_free(built);
        }
        if (c.yearly)
        {
            const icalrecurrencetype written = icalrecurrencetype_from_string(rule.c_str());
            EXPECT_EQ(written.freq, ICAL_YEARLY_RECURRENCE) << rule;
            EXPECT_EQ(written.interval, 1) << rule;
            EXPECT_EQ(written.count, 0) << rule;
            EXPECT_TRUE(icaltime_is_null_time(written.until)) << rule;
        }
        else if (!c.repeating)
        {
            EXPECT_EQ(rule, "-") << c.categories;
        }
        EXPECT_EQ(m_Asked.size(), c.asked) << c.categories << (c.stored ? " stored" : "");
        for (const wxString& asked : m_Asked)
            EXPECT_EQ(asked, question);
        EXPECT_EQ(repeat->IsChecked(), c.yearly || c.repeating) << c.categories;
        if (c.yearly)
        {
            EXPECT_EQ(frequency->GetSelection(), 3);
            EXPECT_EQ(Ctrl<wxSpinCtrl>(editor, 1018)->GetValue(), 1);
            EXPECT_TRUE(Ctrl<wxRadioButton>(editor, 1033)->GetValue());
        }
        editor->Destroy();
        PumpEvents(5);
    }
}

// The event editor in real windows on a local calendar file: an all-day event's DTEND is
// exclusive and after its DTSTART; every field of the editor comes back after a save and a
// reopen; what another program wrote that the editor does not show stays byte for byte.
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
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
    // The unfolded lines of the file's VEVENT of the UID.
    std::vector<std::string> LinesOf(const wxString& uid)
    {
        std::string text = FileOf("Home");
        std::string unfolded;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text.compare(i, 3, "\r\n ") == 0)
                i += 2;
            else
                unfolded += text[i];
        }
        std::vector<std::string> lines, current;
        std::istringstream in(unfolded);
        bool mine = false;
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "BEGIN:VEVENT")
                current.clear();
            current.push_back(line);
            if (line == "UID:" + uid.ToStdString())
                mine = true;
            if (line == "END:VEVENT" && mine)
                return current;
            if (line == "END:VEVENT")
                mine = false;
        }
        return lines;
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

    const std::vector<std::string> saved = LinesOf("foreign");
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
    for (int method = 0; method < 3; ++method)
    {
        const AlarmControl* row = reopened->GetAlarms()[method];
        EXPECT_EQ(row->AlarmTime->GetValue(), method + 1);
        EXPECT_EQ(row->AlarmChoise->GetSelection(), method);
        EXPECT_EQ(row->AlarmMethod->GetSelection(), method);
    }
    EXPECT_FALSE(reopened->IsModified());
}

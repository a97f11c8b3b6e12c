// The editor's summary and location fields complete what is typed, in real windows on local
// calendar files: the summary from the user's own items only, newest first; the location
// from the location history; case ignored; a completed text is what is saved.
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "../Dialogs/CompletionSupport.h"
#include "Application/Dialogs/AutoCompleteTextCtrl.h"
#include "EditorWindowFixture.h"

namespace
{
class EditorCompletion : public EditorWindowFixture
{
protected:
    // The field shows the text with the caret at its end, and tells of the change as typing
    // the text's last letter there does.
    template <typename T> static void TypeInto(T* field, const char* text)
    {
        field->ChangeValue(wxString::FromUTF8(text));
        field->SetInsertionPointEnd();
        wxCommandEvent typed(wxEVT_TEXT, field->GetId());
        typed.SetEventObject(field);
        typed.SetString(field->GetValue());
        field->GetEventHandler()->ProcessEvent(typed);
    }
    static std::string Event(const char* uid, const char* summary, const char* modified)
    {
        return std::string("UID:") + uid + "\r\nSUMMARY:" + summary + "\r\nDTSTAMP:20270101T080000Z\r\n" +
               (*modified ? std::string("LAST-MODIFIED:") + modified + "\r\n" : std::string()) +
               "DTSTART:20270312T100000Z\r\nDTEND:20270312T110000Z\r\n";
    }
};
}   // namespace

// The summaries offered are those of the user's own items, newest first and each once: an
// item of a read-only calendar or of a calendar switched off brings another person's words and
// is left out. Typing completes from them, case ignored, and the saved
// summary is the completed one.
TEST_F(EditorCompletion, SummaryCompletesFromTheUsersOwnItems)
{
    OpenWith("Home", {Event("a", "Deadline", "20270105T080000Z"), Event("b", "Dentist appointment", "20270301T080000Z"),
                      Event("c", "deadline", "20270102T080000Z"),
                      Event("e", "Decorating", "")});
    CCalendarHandler* shared = OpenWith("Shared", {Event("f", "Department party", "20270309T080000Z")});
    shared->SetReadOnly(true);
    CCalendarHandler* off = OpenWith("Off", {Event("g", "Derby", "20270309T080000Z")});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetAllComponents().size() == 6; }));
    off->SetEnabled(false);

    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    ASSERT_NE(editor, nullptr);
    auto* summary = dynamic_cast<CAutoCompleteTextCtrl*>(Field<wxTextCtrl>(editor, 1000));
    ASSERT_NE(summary, nullptr) << "the layout makes the summary a completing field";
    EXPECT_EQ(wxJoin(summary->m_ArrayItems, '|').ToStdString(), "Dentist appointment|Deadline|Decorating");
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"de", "De[ntist appointment]"}, {"DEA", "Dea[dline]"}, {"dep", "dep"},
        {"Deadline", "Deadline"},        {"x", "x"},
    };
    for (const auto& c : cases)
    {
        TypeInto(summary, c.typed);
        EXPECT_EQ(ShownWithSelection(*summary), c.shown) << c.typed;
    }

    TypeInto(summary, "dec");
    EXPECT_TRUE(editor->IsModified());
    Ctrl<wxComboBox>(editor, 1061)->SetStringSelection("Home");
    Press(editor, 5100);
    EXPECT_TRUE(WaitFor([&] { return Holds("Home", "SUMMARY:Decorating\r\n"); })) << FileOf("Home");
}

// The location box completes its whole text from the places it lists (the location history),
// case ignored; a place chosen from its list stays as chosen.
TEST_F(EditorCompletion, LocationCompletesFromTheHistory)
{
    for (const char* place : {"Harbour", "Hall 3", "Hall"})
        CDialogComponent::UpdateLocationHistory(*m_Config, place);
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    ASSERT_NE(editor, nullptr);
    auto* location = Field<wxComboBox>(editor, 1001);
    ASSERT_NE(location, nullptr);
    const wxArrayString places = location->GetStrings();
    ASSERT_EQ(places.size(), 3u);
    // Every place starts with "ha": the first listed completes it.
    const std::string first = ("Ha[" + places[0].Mid(2) + "]").ToStdString();

    const struct
    {
        const char* typed;
        std::string shown;
    } cases[] = {
        {"har", "Har[bour]"},
        {"HA", first},
        {"Hall 3", "Hall 3"},
        {"Pier", "Pier"},
    };
    for (const auto& c : cases)
    {
        TypeInto(location, c.typed);
        EXPECT_EQ(ShownWithSelection(*location), c.shown) << c.typed;
    }
    // Chosen from the list with the caret at the end: no longer place replaces it.
    const int shorter = places.Index("Hall");
    location->SetSelection(shorter);
    location->SetInsertionPointEnd();
    wxCommandEvent chosen(wxEVT_TEXT, location->GetId());
    chosen.SetEventObject(location);
    chosen.SetString("Hall");
    location->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(ShownWithSelection(*location), "Hall");
}

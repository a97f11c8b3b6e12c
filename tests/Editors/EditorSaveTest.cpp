// How an edit ends, in real windows on local calendar files: a save that reaches no calendar
// keeps the editor open with the user's text; an item in several calendars stays in all of
// them; closing with changes always asks, also when the application quits; the location
// history in its stored form and order, across a restart.
#include <memory>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditorWindowFixture.h"
#include "LogCapture.h"

namespace
{
class EditorSaveTest : public EditorWindowFixture
{
};

// An event editor that waits for the reports of the calendars the test names.
class CWaitingEditor : public CDialogEvent
{
public:
    explicit CWaitingEditor(const wxDateTime& day) : CDialogEvent(nullptr, &day, true, wxString()) {}
    void Wait(const wxArrayString& calendars)
    {
        m_StagedCalendars = calendars;
        WaitForWrite();
    }
};

const char c_Shared[] = "UID:shared\r\nSUMMARY:Shared\r\nDTSTAMP:20270101T080000Z\r\n"
                        "DTSTART:20270310T110000Z\r\nDTEND:20270310T120000Z\r\n";
}   // namespace

// A save that reaches no calendar keeps the editor open, changed, with the user's text and
// says why: no calendar handler, or a calendar's failed write while the editor waits.
TEST_F(EditorSaveTest, FailedSaveKeepsTheEditorOpenWithTheChanges)
{
    Open("Home", m_Dir.File("Home.ics"));
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    ASSERT_NE(editor, nullptr);
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Kept");
    // A calendar that went away while the editor was open.
    auto* calendars = Ctrl<wxComboBox>(editor, 1061);
    calendars->Append("Gone");
    calendars->SetStringSelection("Gone");
    Press(editor, 5100);
    PumpEvents(20);
    ASSERT_TRUE(IsOpen(editor));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(Ctrl<wxTextCtrl>(editor, 1000)->GetValue(), "Kept");
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_TRUE(m_Asked[0].Contains("Unable to find any calendar handlers")) << m_Asked[0];
    EXPECT_FALSE(InfoText(editor).empty());
    editor->Destroy();

    // The file cannot be made: a regular file stands where its folder would be.
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("blocker"), "not a folder"));
    Open("Blocked", m_Dir.File("blocker/Blocked.ics"));
    m_Config->KeepEditorOpenDuringUpdate = true;
    editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    Ctrl<wxComboBox>(editor, 1061)->SetStringSelection("Blocked");
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Also kept");
    Press(editor, 5100);
    auto* progress = Ctrl<wxStaticText>(editor, 1063);
    EXPECT_TRUE(progress->GetLabel().StartsWith("Updating"));
    EXPECT_FALSE(editor->FindWindowByName("CommonPanel", editor)->IsEnabled());
    ASSERT_TRUE(WaitFor([&] { return progress->GetLabel().empty(); })) << "no write report";
    PumpEvents(20);
    ASSERT_TRUE(IsOpen(editor));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(Ctrl<wxTextCtrl>(editor, 1000)->GetValue(), "Also kept");
    EXPECT_TRUE(InfoText(editor).Contains("Blocked")) << InfoText(editor);
    EXPECT_TRUE(editor->FindWindowByName("CommonPanel", editor)->IsEnabled());
    EXPECT_TRUE(editor->FindWindow(5100)->IsEnabled());
}

// While the editor waits for several calendars, a failure of any one keeps it open, changed,
// naming the calendars that failed, whatever the last report says; only all succeeding
// closes it. A report it did not wait for changes nothing.
TEST_F(EditorSaveTest, AnyFailedCalendarKeepsTheWaitingEditorOpen)
{
    const struct
    {
        std::vector<std::pair<const char*, bool>> reports;
        bool open;
        const char* named;
    } cases[] = {
        {{{"A", true}, {"B", false}}, true, "B"},
        {{{"A", false}, {"B", true}}, true, "A"},
        {{{"B", false}, {"A", false}}, true, "A, B"},
        {{{"A", true}, {"B", true}}, false, ""},
        {{{"C", false}, {"A", true}, {"B", true}}, false, ""},
    };
    for (const auto& c : cases)
    {
        auto* editor = new CWaitingEditor(wxDateTime(12, wxDateTime::Mar, 2027));
        editor->Show();
        wxArrayString calendars;
        calendars.Add("A");
        calendars.Add("B");
        editor->Wait(calendars);
        for (const auto& [calendar, success] : c.reports)
            editor->SetEventWritten(success, calendar);
        PumpEvents(20);
        EXPECT_EQ(IsOpen(editor), c.open) << c.named;
        if (!c.open || !IsOpen(editor))
            continue;
        EXPECT_TRUE(editor->IsModified());
        EXPECT_EQ(InfoText(editor), wxString::Format("The item could not be written to %s. Your changes are kept.", c.named));
        editor->Destroy();
    }
}

// An item in two calendars stays in both when edited; choosing another calendar replaces only
// the one that was chosen.
TEST_F(EditorSaveTest, ItemInSeveralCalendarsStaysInAllOfThem)
{
    OpenWith("A", {c_Shared});
    OpenWith("B", {c_Shared});
    Open("C", m_Dir.File("C.ics"));
    ASSERT_TRUE(WaitFor([&] {
        CalendarComponent* item = m_Store->GetComponent("shared");
        return item && item->handlers.size() == 2;
    }));
    CDialogComponent* editor = CControlWindow::OpenEventDialog("shared", nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    // The calendar box shows the item's first calendar (the one whose thread read it first).
    const wxString chosen = Ctrl<wxComboBox>(editor, 1061)->GetValue();
    const wxString other = chosen == "A" ? "B" : "A";
    ASSERT_TRUE(chosen == "A" || chosen == "B") << chosen;
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Edited");
    Press(editor, 5100);
    ASSERT_TRUE(WaitFor([&] { return Holds("A", "Edited") && Holds("B", "Edited"); })) << FileOf("A") << FileOf("B");

    editor = CControlWindow::OpenEventDialog("shared", nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    auto* calendars = Ctrl<wxComboBox>(editor, 1061);
    calendars->SetStringSelection("C");
    Command(calendars, wxEVT_COMBOBOX, 1061, calendars->GetSelection());
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Moved");
    Press(editor, 5100);
    ASSERT_TRUE(WaitFor([&] { return Holds("C", "Moved") && Holds(other, "Moved") && !Holds(chosen, "UID:shared"); }))
        << FileOf("A") << FileOf("B") << FileOf("C");
}

// Every way of closing an editor with changes asks; Save saves and closes, Discard closes,
// Cancel (and a failed save) keeps it open with the changes. Quitting asks the same way, its
// Cancel keeps the editor and the application; an editor that must close unasked keeps a
// draft that can be imported.
TEST_F(EditorSaveTest, ClosingWithChangesAlwaysAsks)
{
    Open("Home", m_Dir.File("Home.ics"));
    const wxString question = "Do you want to save the changes?|You have made some changes to the fields.";
    const struct
    {
        const char* how;
        int answer;
        bool open;
        bool saved;
    } cases[] = {
        {"Cancel button", MESSAGE_BUTTON_CANCEL, true, false},
        {"close box", MESSAGE_BUTTON_NO, false, false},
        {"Escape", MESSAGE_BUTTON_YES, false, true},
        {"Close menu", MESSAGE_BUTTON_CANCEL, true, false},
        {"quit", MESSAGE_BUTTON_CANCEL, true, false},
        {"quit", MESSAGE_BUTTON_YES, false, true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
        const wxString summary = wxString::Format("Closing %i", ++n);
        Ctrl<wxTextCtrl>(editor, 1000)->SetValue(summary);
        m_Asked.clear();
        m_Answers = {c.answer};
        const std::string how = c.how;
        if (how == "Cancel button")
            Press(editor, 5101);
        else if (how == "close box")
            (void)editor->Close();
        else if (how == "Escape")
        {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            editor->GetEventHandler()->ProcessEvent(escape);
        }
        else if (how == "Close menu")
            Command(editor, wxEVT_MENU, 1053);
        else
            EXPECT_EQ(CDialogComponent::CloseAllForQuit(), c.open ? false : true);
        PumpEvents(20);
        EXPECT_EQ(m_Asked, std::vector<wxString>{question});
        EXPECT_EQ(IsOpen(editor), c.open);
        if (c.open && IsOpen(editor))
        {
            EXPECT_TRUE(editor->IsModified());
            EXPECT_EQ(Ctrl<wxTextCtrl>(editor, 1000)->GetValue(), summary);
            editor->Destroy();
        }
        else if (c.saved)
        {
            EXPECT_TRUE(WaitFor([&] { return Holds("Home", summary); })) << FileOf("Home");
        }
    }

    // The quit command asks too; Cancel keeps the editor.
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Draft");
    m_Asked.clear();
    m_Answers = {MESSAGE_BUTTON_CANCEL};
    Command(m_Window, wxEVT_MENU, 117);
    EXPECT_EQ(m_Asked, std::vector<wxString>{question});
    ASSERT_TRUE(IsOpen(editor));

    // Closed without a question: the changes are kept in an importable draft.
    const wxString draft = editor->KeepDraft();
    EXPECT_EQ(draft, m_Dir.Path() + "/drafts/" + editor->GetID() + ".ics");
    icalcomponent* file = icalparser_parse_string(CTempDir::ReadFile(draft).c_str());
    ASSERT_NE(file, nullptr);
    icalcomponent* event = icalcomponent_get_first_component(file, ICAL_VEVENT_COMPONENT);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(event), "Draft");
    icalcomponent_free(file);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(editor->KeepDraft(), wxString()) << "nothing left to keep";
}

// The location history: name and use count alternating, cut to its length before a new name
// comes in, in the order of its mode; the older form of names alone is read when the counted
// form is unusable.
TEST_F(EditorSaveTest, LocationHistoryKeepsItsFormAndOrder)
{
    wxString ten, tenAfterX, tenAfterY = "Y;0;X;0";
    for (int i = 0; i < 10; ++i)
    {
        ten += wxString::Format("%sN%i;0", i ? ";" : "", i);
        if (i < 9)
            tenAfterY += wxString::Format(";N%i;0", i);
    }
    tenAfterX = "X;0;" + ten;
    const struct
    {
        const char* counted;
        const char* older;
        int mode;
        const char* location;
        wxString after;
    } cases[] = {
        {"", "", 0, "Home", "Home;0"},
        {"", "Old;Older", 0, "New", "New;0;Old;0;Older;0"},
        {"A;1;B", "Old", 0, "X", "X;0;Old;0"},   // an odd number of elements: the older form
        {"A;1;B;1", "", 0, "B", "B;2;A;1"},
        {"A;2;B;1", "", 0, "B", "A;2;B;2"},      // only equal to the one before: stays
        {"A;3;B;1", "", 0, "C", "C;3;A;3;B;1"},  // last used: first, with the highest count
        {"A;3;B;1", "", 1, "C", "A;3;B;1;C;0"},  // by frequency: last
        {"A;3;B;1", "", 2, "a", "A;3;B;1;a;0"},  // case matters
        {"", "", 0, "Room 1; floor 2", "Room 1, floor 2;0"},
        {"", "", 0, "", ""},
    };
    for (const auto& c : cases)
    {
        CConfig config(false);
        config.PreviousLocationsWithCount = wxString(c.counted);
        config.PreviousLocations = wxString(c.older);
        config.PreviousLocationMode = c.mode;
        CDialogComponent::UpdateLocationHistory(config, c.location);
        EXPECT_EQ(config.PreviousLocationsWithCount.GetValue(), c.after) << c.counted << " + " << c.location;
        if (c.location[0])
        {
            EXPECT_EQ(config.PreviousLocations.GetValue(), "");
        }
    }
    CConfig config(false);
    config.PreviousLocationsWithCount = ten;
    CDialogComponent::UpdateLocationHistory(config, "X");
    EXPECT_EQ(config.PreviousLocationsWithCount.GetValue(), tenAfterX) << "one more than the length";
    CDialogComponent::UpdateLocationHistory(config, "Y");
    EXPECT_EQ(config.PreviousLocationsWithCount.GetValue(), tenAfterY) << "cut back before adding";

    config.PreviousLocationsWithCount = "b;0;a;3;c;1";
    EXPECT_EQ(wxJoin(CDialogComponent::GetLocationHistory(config), ','), "b,a,c");
    config.PreviousLocationMode = 2;
    EXPECT_EQ(wxJoin(CDialogComponent::GetLocationHistory(config), ','), "a,b,c");
}

// Locations saved from the editor are offered by the editors after a restart, in their order.
TEST_F(EditorSaveTest, LocationHistorySurvivesARestart)
{
    Open("Home", m_Dir.File("Home.ics"));
    for (const char* place : {"Office", "Gym", "Office"})
    {
        CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
        Ctrl<wxComboBox>(editor, 2001)->SetValue(place);
        Press(editor, 5100);
        PumpEvents(10);
    }
    EXPECT_EQ(m_Config->PreviousLocationsWithCount.GetValue(), "Office;1;Gym;0");
    m_Config->Save(true);

    // The settings file read afresh, as the next start reads it.
    std::unique_ptr<wxFileConfig> file(CConfig::CreateFileConfig(SettingsFile()));
    wxConfigBase* previous = wxConfigBase::Set(file.get());
    CConfig restarted(false);
    restarted.Load(true);
    m_Context.config = &restarted;
    EXPECT_EQ(restarted.PreviousLocationsWithCount.GetValue(), "Office;1;Gym;0");
    CDialogComponent* editor = NewEvent(wxDateTime(13, wxDateTime::Mar, 2027));
    auto* location = Ctrl<wxComboBox>(editor, 2001);
    ASSERT_EQ(location->GetCount(), 2u);
    EXPECT_EQ(location->GetString(0), "Office");
    EXPECT_EQ(location->GetString(1), "Gym");
    editor->Destroy();
    PumpEvents(10);
    m_Context.config = m_Config.get();
    wxConfigBase::Set(previous);
}

// The editor's Template menu in real windows on local calendar files: a template saved from an
// event's fields gives a new event the same fields with its own UID and times; names are kept
// apart by case only for display; the default template fills new editors only; deleting and
// choosing the default go through the toolkit's own list dialogs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "EditorWindowFixture.h"

namespace
{
class EditorTemplatesTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        for (const char* name : {"Home", "Work"})
            OpenWith(name, {std::string("UID:anchor-") + name + "\r\nDTSTAMP:20270101T080000Z\r\n"
                                                                "DTSTART;VALUE=DATE:20270101\r\n"})
                ->SetTimeZone("Europe/Helsinki");
        ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("anchor-Work") != nullptr; }));
    }

    // A new event's editor at a local date and time ("YYYY-MM-DD HH:MM").
    static CDialogComponent* NewAt(const char* when)
    {
        wxDateTime start;
        EXPECT_TRUE(start.ParseFormat(when, "%Y-%m-%d %H:%M")) << when;
        return CControlWindow::OpenEventDialog(wxString(), &start, false, "Vevavo4::Month");
    }
    // The Template menu's items in order: a label, "-" for a separator, "!" before a disabled
    // item's label.
    static std::vector<std::string> TemplateMenu(CDialogComponent* editor)
    {
        std::vector<std::string> items;
        wxMenuBar* bar = editor->GetMenuBar();
        EXPECT_EQ(bar->GetMenuCount(), 2u);
        EXPECT_EQ(bar->GetMenuLabelText(1), "Template");
        for (wxMenuItem* item : bar->GetMenu(1)->GetMenuItems())
            items.push_back(item->IsSeparator() ? "-"
                                                : (item->IsEnabled() ? "" : "!") + item->GetItemLabelText().ToStdString());
        return items;
    }
    // Runs a menu command whose dialog the action answers; whether a dialog opened.
    static bool WithDialog(CDialogComponent* editor, int id, std::function<void(wxDialog*)> action)
    {
        CModalActor actor(std::move(action));
        Command(editor, wxEVT_MENU, id);
        return actor.Opened() == 1;
    }
    static bool SaveTemplate(CDialogComponent* editor, const wxString& name)
    {
        return WithDialog(editor, CDialogComponent::ID_MENU_SAVE_TEMPLATE, [name](wxDialog* dialog) {
            auto* question = dynamic_cast<wxTextEntryDialog*>(dialog);
            ASSERT_NE(question, nullptr);
            question->SetValue(name);
            question->EndModal(wxID_OK);
        });
    }
    // Chooses the entry of a single-choice list; the list's entries.
    static std::vector<std::string> Choose(CDialogComponent* editor, int id, int entry)
    {
        std::vector<std::string> entries;
        EXPECT_TRUE(WithDialog(editor, id, [&](wxDialog* dialog) {
            auto* list = dynamic_cast<wxSingleChoiceDialog*>(dialog);
            ASSERT_NE(list, nullptr);
            wxListBox* box = nullptr;
            for (wxWindow* child : list->GetChildren())
                if (!box)
                    box = dynamic_cast<wxListBox*>(child);
            for (unsigned i = 0; box && i < box->GetCount(); ++i)
                entries.push_back(box->GetString(i).ToStdString());
            list->SetSelection(entry);
            list->EndModal(wxID_OK);
        }));
        return entries;
    }
    static wxString Summary(CDialogComponent* editor) { return Field<wxTextCtrl>(editor, 1000)->GetValue(); }
    // A new event's editor whose summary was saved as the template; null when it did not open.
    static CDialogComponent* SavedAsTemplate(const wxString& summary, const wxString& name)
    {
        CDialogComponent* editor = NewAt("2027-03-22 10:00");
        if (editor == nullptr)
            return nullptr;
        Field<wxTextCtrl>(editor, 1000)->SetValue(summary);
        EXPECT_TRUE(SaveTemplate(editor, name)) << name;
        return editor;
    }
    // Saves the editor with OK into the calendar; the UID.
    std::string Save(CDialogComponent* editor, const wxString& calendar)
    {
        Press(editor, CDialogComponent::ID_OK);
        const std::string uid = editor->GetID().ToStdString();
        PumpEvents(10);
        EXPECT_TRUE(WaitFor([&] { return Holds(calendar, "UID:" + uid); })) << uid;
        return uid;
    }
    std::string SettingsText() { return CTempDir::ReadFile(SettingsFile()); }
};
}   // namespace

// Without templates the menu holds its three commands, two disabled; saved templates come first,
// sorted, above a separator, for their own kind only.
TEST_F(EditorTemplatesTest, MenuListsTheTemplatesOfItsKind)
{
    CDialogComponent* editor = NewAt("2027-03-22 10:00");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TemplateMenu(editor), (std::vector<std::string>{"Save as template...", "!Delete template...",
                                                              "!Set the default template..."}));
    for (const char* name : {"Standup", "Review"})
        ASSERT_TRUE(SaveTemplate(editor, name));
    EXPECT_EQ(TemplateMenu(editor), (std::vector<std::string>{"Review", "Standup", "-", "Save as template...",
                                                              "Delete template...", "Set the default template..."}));
    SaveShot(editor, "editor-templates");
    CDialogComponent* task = CControlWindow::OpenTodoDialog(wxString(), TODOLIST_SORT_ALPHABETICALLY, nullptr, wxString(), wxString());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(TemplateMenu(task).size(), 3u) << "event templates are not offered for tasks";
}

// Saved from an event's fields and chosen in a new editor, a template gives the new event the
// same texts, class, calendar, category, alarm and recurrence (whose weekdays hold the new
// start's), with its own UID and the times of its own editor; the template is in the settings file at once.
TEST_F(EditorTemplatesTest, NewEventFromATemplateHasTheSameFields)
{
    CDialogComponent* first = NewAt("2027-03-22 10:00");
    ASSERT_NE(first, nullptr);
    Field<wxTextCtrl>(first, 1000)->SetValue("Review");
    Field<wxComboBox>(first, 1001)->SetValue("Room 4");
    Field<wxTextCtrl>(first, 1059)->SetValue("https://example.invalid/review");
    Field<wxTextCtrl>(first, 1012)->SetValue("Bring the figures");
    Field<wxChoice>(first, 1002)->SetSelection(1);
    auto* calendars = Ctrl<wxComboBox>(first, 1061);
    calendars->SetValue("Work");
    Command(first, wxEVT_COMBOBOX, 1061);
    Ctrl<wxComboBox>(first, 1067)->SetValue("Meetings");
    Press(first, 1064);
    ASSERT_EQ(first->GetAlarms().size(), 1u);
    first->GetAlarms()[0]->AlarmTime->SetValue(30);
    Ctrl<wxCheckBox>(first, 1017)->SetValue(true);
    Command(first, wxEVT_CHECKBOX, 1017, 1);
    Ctrl<wxComboBox>(first, 1019)->SetSelection(1);
    Command(first, wxEVT_COMBOBOX, 1019);
    Ctrl<wxCheckBox>(first, 1024)->SetValue(true);   // Friday besides the start's Monday
    Ctrl<wxRadioButton>(first, 1034)->SetValue(true);
    Ctrl<wxSpinCtrl>(first, 1035)->SetValue(4);
    ASSERT_TRUE(SaveTemplate(first, "Review"));
    EXPECT_NE(SettingsText().find("Summary=Review"), std::string::npos) << SettingsText();
    const std::string uid = Save(first, "Work");

    CDialogComponent* second = NewAt("2027-04-05 14:00");
    ASSERT_NE(second, nullptr);
    Command(second, wxEVT_MENU, 700);
    EXPECT_FALSE(second->IsModified());
    EXPECT_EQ(Summary(second), "Review");
    const std::string copy = Save(second, "Work");
    EXPECT_NE(copy, uid);

    icalcomponent* original = EventIn("Work", uid);
    icalcomponent* made = EventIn("Work", copy);
    ASSERT_NE(original, nullptr);
    ASSERT_NE(made, nullptr);
    for (icalproperty_kind kind : {ICAL_SUMMARY_PROPERTY, ICAL_LOCATION_PROPERTY, ICAL_URL_PROPERTY,
                                   ICAL_DESCRIPTION_PROPERTY, ICAL_CLASS_PROPERTY, ICAL_CATEGORIES_PROPERTY,
                                   ICAL_RRULE_PROPERTY})
    {
        EXPECT_FALSE(PropertyLines(original, kind).empty()) << icalproperty_kind_to_string(kind);
        EXPECT_EQ(PropertyLines(made, kind), PropertyLines(original, kind)) << icalproperty_kind_to_string(kind);
    }
    EXPECT_EQ(PropertyLines(original, ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=MO,FR\r\n");
    icalcomponent* alarm = icalcomponent_get_first_component(made, ICAL_VALARM_COMPONENT);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(PropertyLines(alarm, ICAL_TRIGGER_PROPERTY), PropertyLines(icalcomponent_get_first_component(original, ICAL_VALARM_COMPONENT),
                                                         ICAL_TRIGGER_PROPERTY));
    EXPECT_EQ(PropertyLines(made, ICAL_DTSTART_PROPERTY),
              "DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Helsinki:\r\n 20270405T140000\r\n");
    icalcomponent_free(original);
    icalcomponent_free(made);
}

// A name differing only in case asks to overwrite; No keeps the old template, Yes replaces it
// under the new spelling. An empty name and one with "/" are refused with a message.
TEST_F(EditorTemplatesTest, SavingChecksTheName)
{
    CDialogComponent* editor = SavedAsTemplate("Old", "Meeting");
    ASSERT_NE(editor, nullptr);
    Field<wxTextCtrl>(editor, 1000)->SetValue("New");
    for (const int answer : {MESSAGE_BUTTON_NO, MESSAGE_BUTTON_YES})
    {
        m_Asked.clear();
        m_Answers = {answer};
        ASSERT_TRUE(SaveTemplate(editor, "meeting"));
        EXPECT_EQ(m_Asked, (std::vector<wxString>{
                               "Do you want to overwrite the template?|A template called \"meeting\" already exists."}));
        const auto& templates = m_Config->GetTemplates(false);
        ASSERT_EQ(templates.size(), 1u);
        EXPECT_EQ(templates.begin()->second->summary, answer == MESSAGE_BUTTON_YES ? "New" : "Old");
        EXPECT_EQ(TemplateMenu(editor).front(), answer == MESSAGE_BUTTON_YES ? "meeting" : "Meeting");
    }
    for (const char* name : {"", "Work/Home"})
    {
        m_Asked.clear();
        ASSERT_TRUE(SaveTemplate(editor, name));
        ASSERT_EQ(m_Asked.size(), 1u) << name;
        EXPECT_EQ(m_Asked[0], *name ? "Unable to create the template!|It's not allowed to use the '/'-character in the name."
                                    : "Unable to create the template!|You must give a name for the template.");
        EXPECT_EQ(m_Config->GetTemplates(false).size(), 1u) << name;
    }
}

// Choosing a template over unsaved changes asks first: Cancel leaves every field, Discard
// applies it; a template saved without choosing a calendar selects the first one.
TEST_F(EditorTemplatesTest, ChoosingOverChangesAsksFirst)
{
    ASSERT_NE(SavedAsTemplate("From the template", "Plain"), nullptr);
    EXPECT_EQ(m_Config->GetTemplates(false).begin()->second->calendars, "");

    CDialogComponent* editor = NewAt("2027-03-23 09:00");
    ASSERT_NE(editor, nullptr);
    Ctrl<wxComboBox>(editor, 1061)->SetValue("Work");
    Field<wxTextCtrl>(editor, 1000)->SetValue("Typed");
    ASSERT_TRUE(editor->IsModified());
    m_Answers = {MESSAGE_BUTTON_CANCEL};
    Command(editor, wxEVT_MENU, 700);
    EXPECT_EQ(m_Asked.back(), "Do you want to save the changes?|You have made some changes to the fields.");
    EXPECT_EQ(Summary(editor), "Typed");
    EXPECT_TRUE(editor->IsModified());
    m_Answers = {MESSAGE_BUTTON_NO};
    Command(editor, wxEVT_MENU, 700);
    EXPECT_EQ(Summary(editor), "From the template");
    EXPECT_EQ(Ctrl<wxComboBox>(editor, 1061)->GetValue(), "Home");
    EXPECT_FALSE(editor->IsModified());
}

// The default template (named with its case) fills every new event's editor and no stored
// event's; it is chosen from a list headed by "<None>", which clears it; a deleted template
// leaves the menu and the settings file.
TEST_F(EditorTemplatesTest, DefaultTemplateAndDeleting)
{
    CDialogComponent* source = SavedAsTemplate("Weekly review", "Review");
    ASSERT_NE(source, nullptr);
    Field<wxTextCtrl>(source, 1000)->SetValue("Something else");
    ASSERT_TRUE(SaveTemplate(source, "Other"));
    EXPECT_EQ(Choose(source, CDialogComponent::ID_MENU_SET_TEMPLATE, 2),
              (std::vector<std::string>{"<None>", "Other", "Review"}));
    EXPECT_EQ(m_Config->DefaultEventTemplate.GetValue(), "Review");

    CDialogComponent* fresh = NewAt("2027-03-24 10:00");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Summary(fresh), "Weekly review");
    EXPECT_FALSE(fresh->IsModified());
    EXPECT_EQ(Summary(CControlWindow::OpenEventDialog("anchor-Home", nullptr, false, wxString())), "");
    m_Config->DefaultEventTemplate = "review";
    EXPECT_EQ(Summary(NewAt("2027-03-25 10:00")), "") << "the default's name is matched with case";

    (void)Choose(source, CDialogComponent::ID_MENU_SET_TEMPLATE, 0);
    EXPECT_EQ(m_Config->DefaultEventTemplate.GetValue(), "");

    EXPECT_EQ(Choose(source, CDialogComponent::ID_MENU_DELETE_TEMPLATE, 1), (std::vector<std::string>{"Other", "Review"}));
    EXPECT_EQ(TemplateMenu(source).front(), "Other");
    EXPECT_EQ(SettingsText().find("Summary=Weekly review"), std::string::npos);
}

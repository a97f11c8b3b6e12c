// The bulk change dialog in a real window: the rows its items' kind uses, the rows their
// calendars cannot store, the type row switching the rows between events and tasks, the alarm
// rows and their limit, and OK (with the confirmation) and Escape run modally.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "Application/Manager/DialogBulkChange.h"

#include "ManagerFixture.h"

namespace
{
using C = CBulkChange;

template <typename T> T* Named(wxWindow* dialog, const char* name)
{
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
}

// Ticks or clears a row's check box as a click does.
void Tick(CDialogBulkChange& dialog, int row, bool ticked)
{
    wxCheckBox* check = dialog.GetRowCheckBox(row);
    check->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetEventObject(check);
    event.SetInt(ticked ? 1 : 0);
    check->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxChoice* choice, int index)
{
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Which of the rows are shown ("s"), hidden ("-"), and of the shown ones disabled ("d").
std::string RowStates(const CDialogBulkChange& dialog)
{
    std::string states;
    for (int row = 0; row < C::CONTROL_LAST; ++row)
    {
        const wxCheckBox* check = dialog.GetRowCheckBox(row);
        states += !check->IsShown() ? '-' : check->IsEnabled() ? 's' : 'd';
    }
    return states;
}
}   // namespace

class DialogBulkChangeTest : public ManagerFixture
{
protected:
    DialogBulkChangeTest()
    {
        static const bool loaded = wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/bulkchange.xrs");
        EXPECT_TRUE(loaded);
        m_Table.RegisterHandlerConstructor("Google Tasks", MakeManagerTestHandler);
        m_Tasks = m_Store.CreateHandler("Tasks", "Google Tasks");
    }
    CComponentArray Items(std::initializer_list<const char*> uids)
    {
        CComponentArray items;
        for (const char* uid : uids)
            items.push_back(m_Store.GetComponent(uid));
        return items;
    }
    CCalendarHandler* m_Tasks = nullptr;
};

TEST_F(DialogBulkChangeTest, RowsFollowTheKindAndTheCalendars)
{
    AddEvent("UID:e1\nSUMMARY:One\nDTSTART:20250908T090000Z");
    AddEvent("UID:e2\nSUMMARY:Two\nDTSTART:20250909T090000Z");
    CDialogBulkChange dialog(nullptr, Items({"e1", "e2"}), true);
    dialog.Show();
    PumpEvents(50);
    EXPECT_TRUE(dialog.GetTitle().StartsWith("Change Fields .:. ")) << dialog.GetTitle();
    EXPECT_TRUE(dialog.GetTitle().EndsWith("2 events selected"));
    EXPECT_EQ("ssssssss---sssss", RowStates(dialog));
    EXPECT_EQ("End time:", dialog.GetRowCheckBox(C::CONTROL_ENDTIME)->GetLabel());
    EXPECT_FALSE(Named<wxRadioButton>(&dialog, "m_radioStartRemove")->IsShown());
    for (int row = 0; row < C::CONTROL_LAST; ++row)
        EXPECT_FALSE(dialog.GetRowPanel(row)->IsEnabled()) << row;

    // The type row turns them into tasks: the task rows and the remove choices show.
    Tick(dialog, C::CONTROL_TYPE, true);
    EXPECT_TRUE(dialog.GetRowPanel(C::CONTROL_TYPE)->IsEnabled());
    Named<wxRadioButton>(&dialog, "m_radioStartRelative")->SetValue(true);
    Choose(Named<wxChoice>(&dialog, "m_choiceType"), 1);
    EXPECT_EQ("ssssssssssssssss", RowStates(dialog));
    EXPECT_EQ("Due time:", dialog.GetRowCheckBox(C::CONTROL_ENDTIME)->GetLabel());
    EXPECT_TRUE(Named<wxRadioButton>(&dialog, "m_radioStartRemove")->IsShown());
    EXPECT_TRUE(Named<wxRadioButton>(&dialog, "m_radioStartAbsolute")->GetValue());
    EXPECT_TRUE(dialog.GetChange().toTasks);
    // Clearing the type row gives the events back.
    Tick(dialog, C::CONTROL_TYPE, false);
    EXPECT_EQ(0, Named<wxChoice>(&dialog, "m_choiceType")->GetSelection());
    EXPECT_EQ("ssssssss---sssss", RowStates(dialog));

    // Tasks only in a calendar without locations, URLs, alarms, categories, recurrence and
    // events; beside a task of a calendar with all of them the rows come back.
    AddTask("UID:t1\nSUMMARY:Listed", {m_Tasks});
    AddTask("UID:t2\nSUMMARY:Filed");
    CDialogBulkChange tasks(nullptr, Items({"t1"}), false);
    EXPECT_EQ("dsdddsdsddsdsddd", RowStates(tasks));
    CDialogBulkChange mixed(nullptr, Items({"t1", "t2"}), false);
    EXPECT_EQ("dsssssssssssssss", RowStates(mixed));
}

TEST_F(DialogBulkChangeTest, AlarmRowsStayWithinWhatTheCalendarsHold)
{
    AddEvent("UID:e1\nSUMMARY:One\nDTSTART:20250908T090000Z");
    CDialogBulkChange dialog(nullptr, Items({"e1"}), true);
    dialog.Show();
    wxBitmapButton* add = dialog.GetAddAlarmButton();
    ASSERT_NE(nullptr, add);
    EXPECT_FALSE(add->IsEnabled()) << "the row is not ticked";
    Tick(dialog, C::CONTROL_ALARMS, true);
    EXPECT_TRUE(add->IsEnabled());
    for (int i = 0; i < 7; ++i)
        Click(add);
    EXPECT_EQ(5u, dialog.GetAlarms().size());
    EXPECT_FALSE(add->IsEnabled());
    EXPECT_FALSE(dialog.GetAlarms().front()->AlarmMethod->IsShown()) << "not a Google calendar";
    Click(dialog.GetAlarms().front()->AlarmRemove);
    EXPECT_EQ(4u, dialog.GetAlarms().size());
    EXPECT_TRUE(add->IsEnabled());

    // The rows become the items' alarms.
    dialog.GetAlarms().front()->AlarmTime->SetValue(10);
    const C change = dialog.GetChange();
    ASSERT_TRUE(change.Takes(C::CONTROL_ALARMS));
    icalcomponent* item = icalcomponent_new_clone(m_Store.GetComponent("e1")->component);
    change.Apply(item, nullptr);
    EXPECT_EQ(4, icalcomponent_count_components(item, ICAL_VALARM_COMPONENT));
    icalcomponent_free(item);

    // A change of kind takes the rows away.
    Tick(dialog, C::CONTROL_TYPE, true);
    Choose(Named<wxChoice>(&dialog, "m_choiceType"), 1);
    EXPECT_TRUE(dialog.GetAlarms().empty());
}

TEST_F(DialogBulkChangeTest, OkAsksAndChangesOnlyAfterYes)
{
    AddEvent("UID:e1\nSUMMARY:One\nDTSTART:20250908T090000Z\nDTEND:20250908T100000Z");
    AddEvent("UID:e2\nSUMMARY:Two\nDTSTART:20250909T090000Z\nDTEND:20250909T100000Z");
    for (const int answer : {5104, 5103})
    {
        m_App.m_Answer = answer;
        m_App.m_Questions.clear();
        CDialogBulkChange dialog(nullptr, Items({"e1", "e2"}), true);
        Tick(dialog, C::CONTROL_SUMMARY, true);
        Named<wxTextCtrl>(&dialog, "m_textCtrlSummary")->ChangeValue("Both");
        Tick(dialog, C::CONTROL_TYPE, true);
        Tick(dialog, C::CONTROL_TYPE, false);
        Tick(dialog, C::CONTROL_PRIORITY, true);   // hidden for events: never applied
        dialog.CallAfter([&dialog] { Click(dialog.FindWindow(5100)); });
        EXPECT_EQ(5100, dialog.ShowModal());
        ASSERT_EQ(1u, m_App.m_Questions.size());
        EXPECT_TRUE(m_App.m_Questions[0].StartsWith("The selected fields will be changed to 2 items."));
        const char* summary = answer == 5103 ? "Both" : "One";
        EXPECT_EQ(summary, CUtil::GetBriefText(m_Store.GetComponent("e1")->component, false, true));
        EXPECT_EQ(nullptr, icalcomponent_get_first_property(m_Store.GetComponent("e1")->component,
                                                            ICAL_PRIORITY_PROPERTY));
    }
    EXPECT_NE(std::string::npos, m_Work->m_Items["e2"].find("SUMMARY:Both"));
}

TEST_F(DialogBulkChangeTest, KeyboardTicksARowAndEscapeCancels)
{
    AddEvent("UID:e1\nSUMMARY:One\nDTSTART:20250908T090000Z");
    CDialogBulkChange dialog(nullptr, Items({"e1"}), true);
    bool ticked = false;
    dialog.CallAfter([&] {
        wxCheckBox* summary = dialog.GetRowCheckBox(C::CONTROL_SUMMARY);
        summary->SetFocus();
        PumpEvents(100);
        wxUIActionSimulator keys;
        keys.Char(' ');
        PumpEvents(100);
        ticked = summary->GetValue() && dialog.GetRowPanel(C::CONTROL_SUMMARY)->IsEnabled();
        keys.Char(WXK_ESCAPE);
    });
    // Should a key go astray, the dialog ends with 0 instead of waiting for ever.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(0); });
    guard.StartOnce(10000);
    EXPECT_EQ(5101, dialog.ShowModal());
    EXPECT_TRUE(ticked);
    EXPECT_EQ("One", CUtil::GetBriefText(m_Store.GetComponent("e1")->component, false, true));
}

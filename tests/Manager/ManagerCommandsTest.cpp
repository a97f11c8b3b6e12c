// The manager's item commands in a real window: deleting the selection with its sub-tasks,
// copying and moving it into another calendar (a move leaves the old calendars only once the
// target took the items), the completion and alarm resets of the list's menu, and the
// window's own menu. What each calendar holds afterwards is read from the calendars.
#include <gtest/gtest.h>

#include <wx/menu.h>

#include "Application/Control/ControlWindow.h"   // wxEVT_CUSTOM_EVENT
#include "Application/Model/AlarmManager.h"

#include "ManagerFixture.h"

namespace
{
void Send(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// The list's own command event (its menu's resets) with the row's UID and the menu command.
void SendListCommand(wxWindow* window, int id, const char* uid, int command)
{
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, id);
    event.SetString(uid);
    event.SetInt(command);
    window->GetEventHandler()->ProcessEvent(event);
}
}   // namespace

class ManagerCommandsTest : public ManagerFixture
{
protected:
    // Selects the rows of the summaries (in the shown list, once the rebuilds that the store's
    // changes queued have run).
    void Select(CDialogNewManager* window, std::initializer_list<const char*> summaries)
    {
        PumpEvents(20);
        CComponentListBox* list = window->GetListBox();
        list->DeselectAll();
        for (const char* summary : summaries)
            for (size_t i = 0; i < list->GetShownCount(); ++i)
                if (std::string(list->GetShownRow(i)->summary) == summary)
                    list->Select(i, true);
    }
    std::string Calendars(const char* uid)
    {
        CalendarComponent* record = m_Store.GetComponent(uid);
        if (!record)
            return "gone";
        std::string names;
        for (CCalendarHandler* handler : record->handlers)
            names += (names.empty() ? "" : ",") + handler->GetName().ToStdString();
        return names;
    }
};

// Delete takes the selection and every level of its sub-tasks out of the store and their
// calendars, after the question when confirmations are on; a read-only item stays, is
// reported and comes back into the list.
TEST_F(ManagerCommandsTest, DeleteTakesSubTasksAlong)
{
    struct Case
    {
        std::initializer_list<const char*> selected;
        bool confirm;
        int answer;
        const char* question;
        const char* left;    // the UIDs the store still holds
        const char* report;
    } cases[] = {
        {{"Parent"}, true, 5103, "Do you want to delete the selected item?", "o,r", ""},
        {{"Parent", "Other"}, true, 5104, "Do you want to delete the selected 2 items?", "c,g,o,p,r", ""},
        {{"Parent", "Other"}, false, 5104, "", "r", ""},
        {{"Locked", "Other"}, false, 5104, "", "c,g,p,r",
         "Unable to delete some items. | The selected item is read only and cannot be deleted."},
    };
    for (const Case& c : cases)
    {
        m_Store.Clear("", false);   // the calendars stay
        m_Work->m_Items.clear();
        // g is a sub-task of c, which is one of p; listed in an order that is not theirs.
        for (const char* lines : {"UID:g\nSUMMARY:Grandchild\nRELATED-TO:c", "UID:p\nSUMMARY:Parent",
                                  "UID:c\nSUMMARY:Child\nRELATED-TO:p", "UID:o\nSUMMARY:Other",
                                  "UID:r\nSUMMARY:Locked\nX-TOSKAVELIN-READONLY:1"})
        {
            AddTask(lines);
            m_Work->m_Items[std::string(lines).substr(4, 1)] = "stored";
        }
        m_Config.ShowDeleteConfirmations = c.confirm;
        m_App.m_Answer = c.answer;
        m_App.m_Questions.clear();
        m_App.m_Boxes.clear();
        CDialogNewManager* window = OpenTasks();
        Select(window, c.selected);
        Send(window, 1006);
        EXPECT_EQ(Recorded(m_App.m_Questions), c.question);
        std::string left;
        for (const char* uid : {"c", "g", "o", "p", "r"})
            if (m_Store.GetComponent(uid))
                left += (left.empty() ? "" : ",") + std::string(uid);
        EXPECT_EQ(left, c.left) << c.question;
        EXPECT_EQ(m_Work->Uids(), c.left) << "the calendar removed what the store deleted";
        EXPECT_EQ(Recorded(m_App.m_Boxes), c.report);
        PumpEvents(20);
        const std::string shown = Shown(window->GetListBox());
        EXPECT_EQ(shown.find("Locked") != std::string::npos, true) << "a read-only item is listed again";
        delete window;
    }
}

// Copy puts the selected items into the chosen calendar as well; move takes them out of the
// others, but only after the chosen calendar took them: when it refuses, they stay where they
// were and the user is told. Items of a read-only calendar are copied instead of moved.
TEST_F(ManagerCommandsTest, CopyAndMove)
{
    AddEvent("UID:a\nSUMMARY:Alpha\nDTSTART:20250916T100000\nDTEND:20250916T110000");
    AddEvent("UID:b\nSUMMARY:Beta\nDTSTART:20250917T100000\nDTEND:20250917T110000");
    CDialogNewManager* window = Open();
    m_App.m_Choice = "Home";

    Select(window, {"Alpha", "Beta"});
    Send(window, 1011);
    EXPECT_EQ(Calendars("a"), "Work,Home");
    EXPECT_EQ(Calendars("b"), "Work,Home");
    EXPECT_EQ(m_Home->Uids(), "a,b");
    EXPECT_EQ(Recorded(m_App.m_Questions), "Select the calendar where the items should be copied to: Work,Home");
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Operation finished! | Copied 2 items to these calendars:\nHome\n");

    // Copying again changes nothing and reports nothing.
    m_App.m_Boxes.clear();
    Select(window, {"Alpha"});
    Send(window, 1011);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "");

    m_App.m_Choice = "Work";
    m_Work->m_Items.clear();
    m_Work->m_bFail = true;
    Select(window, {"Alpha"});
    Send(window, 1012);
    EXPECT_EQ(Calendars("a"), "Work,Home") << "nothing left a calendar the target did not confirm";
    EXPECT_EQ(m_Home->Uids(), "a,b");
    EXPECT_NE(Recorded(m_App.m_Boxes).find("Operation failed!"), std::string::npos);

    m_Work->m_bFail = false;
    m_App.m_Boxes.clear();
    Select(window, {"Alpha"});
    Send(window, 1012);
    EXPECT_EQ(Calendars("a"), "Work");
    EXPECT_EQ(m_Home->Uids(), "b");
    EXPECT_EQ(m_Work->Uids(), "a");
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Operation finished! | Moved 1 items to these calendars:\nWork\n");

    // Out of a read-only calendar the item is copied.
    AddEvent("UID:c\nSUMMARY:Gamma\nDTSTART:20250918T100000\nDTEND:20250918T110000");
    window->RefreshList(false);
    m_Work->SetReadOnly(true);
    m_App.m_Choice = "Home";
    m_App.m_Boxes.clear();
    Select(window, {"Gamma"});
    Send(window, 1012);
    EXPECT_EQ(Calendars("c"), "Work,Home");
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Operation finished! | Moved 1 items to these calendars:\nHome\n\nSome items "
                                     "were set as read-only and were copied instead moved.");

    // No calendar that can take the items.
    m_Home->SetReadOnly(true);
    m_App.m_Boxes.clear();
    Send(window, 1011);
    EXPECT_EQ(Recorded(m_App.m_Boxes),
              "Operation failed! | There are no calendars available that are able to store the items.");
}

// The completion reset takes COMPLETED off a task and writes it to its calendar; the alarm
// resets clear a snooze and dismiss the next alarm, and leave an item without alarms alone.
TEST_F(ManagerCommandsTest, Resets)
{
    AddTask("UID:t\nSUMMARY:Done task\nSTATUS:COMPLETED\nCOMPLETED:20250910T080000Z\nDUE:20250916T100000\n"
            "DTSTAMP:20250901T000000Z");
    AddTask("UID:q\nSUMMARY:Quiet task\nDUE:20250916T100000");
    CDialogNewManager* window = OpenTasks();
    SendListCommand(window, 2018, "t", 1249);
    CalendarComponent* task = m_Store.GetComponent("t");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(icalcomponent_get_first_property(task->component, ICAL_COMPLETED_PROPERTY), nullptr);
    EXPECT_NE(icalcomponent_get_first_property(task->component, ICAL_LASTMODIFIED_PROPERTY), nullptr);
    EXPECT_NE(icalcomponent_get_first_property(task->component, ICAL_STATUS_PROPERTY), nullptr);
    ASSERT_EQ(m_Work->m_Items.count("t"), 1u);
    EXPECT_EQ(m_Work->m_Items["t"].find("COMPLETED:"), std::string::npos);

    // Another command id, and an item without alarms, change nothing.
    m_Work->m_Items.clear();
    SendListCommand(window, 2018, "t", 1250);
    SendListCommand(window, 2017, "q", 1458);
    EXPECT_EQ(m_Work->Uids(), "");

    (void)CCalendarManager::GetAlarmManager()->SetAlarmSnoozeTime(wxDateTime::Now() + wxTimeSpan::Hour(), "q");
    SendListCommand(window, 2017, "q", 1137);
    EXPECT_FALSE(CCalendarManager::GetAlarmManager()->GetAlarmSnoozeTime("q").IsValid());
}

// The window's menu over the list: New always, the others only with a selection, each with
// its icon; outside the list no menu opens.
TEST_F(ManagerCommandsTest, ContextMenu)
{
    AddEvent("UID:a\nSUMMARY:Alpha\nDTSTART:20250916T100000");
    CDialogNewManager* window = Open();
    for (bool selection : {false, true})
    {
        Select(window, {});
        if (selection)
            Select(window, {"Alpha"});
        std::unique_ptr<wxMenu> menu(window->CreateContextMenu());
        std::string entries;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSeparator())
            {
                entries += " -";
                continue;
            }
            EXPECT_TRUE(item->GetBitmap().IsOk()) << item->GetItemLabelText();
            entries += " " + std::to_string(item->GetId()) + (item->IsEnabled() ? "" : "x");
        }
        EXPECT_EQ(entries, selection ? " 1010 1007 1006 - 1011 1012 1013" : " 1010 1007x 1006x - 1011x 1012x 1013x");
    }
}

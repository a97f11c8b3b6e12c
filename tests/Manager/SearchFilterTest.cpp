// The manager's search language against a small set of tasks: keys, negations, free words,
// repeated, unknown and empty keys, and the alarm states.
#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Model/AlarmManager.h"
#include "LogCapture.h"
#include "ManagerFixture.h"

// Gives every test the same four tasks in a manager window that already lists tasks. The tests
// then only change the search text and read the list, the count line or the log.
class SearchFilterTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        // Carries a value for nearly every search key. The acknowledged alarm is what makes
        // "alarm:dismissed" find it, and its weekly rule answers "recurrence:weekly".
        AddTask("UID:p\nSUMMARY:Plan meeting\nCATEGORIES:Work\nSTATUS:NEEDS-ACTION\nPRIORITY:1\nLOCATION:Room 5\n"
                "DESCRIPTION:Agenda\nURL:https://plan.example\nCLASS:PRIVATE\nRRULE:FREQ=WEEKLY\n"
                "DUE:20250916T100000\nX-TOSKAVELIN-LASTALARMACK:20250914T100000Z\n"
                "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT15M\nEND:VALARM");
        // The description holds the literal text "category:", so a key typed without a value can
        // be seen to act as plain text and find this task. The attachment is found by "notes" but
        // not by the 2 after the tilde.
        AddTask("UID:w\nSUMMARY:Write report\nCATEGORIES:Home\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:50\nPRIORITY:5\n"
                "DESCRIPTION:Use category: labels\nATTACH:file:///tmp/notes~2.txt\nCLASS:PUBLIC\nDUE:20250917T100000",
                {m_Home});
        // Has no category, priority, class or alarm, so it is the task that "category:!" and
        // "priority:none" find, and it also passes negated keys such as "class:!public".
        AddTask("UID:b\nSUMMARY:Buy milk\nSTATUS:COMPLETED\nLOCATION:Shop\nDUE:20250918T100000");
        // Two CATEGORIES lines and two calendars test properties with several values. Its alarm is
        // snoozed below until 13:00 on 15 September.
        AddTask("UID:m\nSUMMARY:Meeting notes\nCATEGORIES:Work\nCATEGORIES:Travel\nSTATUS:CANCELLED\nPRIORITY:9\n"
                "DESCRIPTION:meeting minutes\nDUE:20250919T100000\n"
                "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT1H\nEND:VALARM",
                {m_Work, m_Home});
        (void)CCalendarManager::GetAlarmManager()->SetAlarmSnoozeTime(At(15, 13), "m");
        // Opened after the tasks and the snooze are in place. ProcessEvent handles the button
        // event before it returns, so the list is ready when the test body starts.
        m_Window = Open();
        wxCommandEvent tasks(wxEVT_BUTTON, 101);
        m_Window->GetEventHandler()->ProcessEvent(tasks);
    }
    // The alarm manager is reached through a static getter and not owned by the fixture, so the
    // snooze set for "m" is taken back here with an invalid date.
    void TearDown() override { (void)CCalendarManager::GetAlarmManager()->SetAlarmSnoozeTime(wxDateTime(), "m"); }
    static wxDateTime At(int day, int hour)
    {
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Sep, 2025,
                          static_cast<wxDateTime::wxDateTime_t>(hour));
    }
    CDialogNewManager* m_Window = nullptr;
};

// Each search text, typed into the search box, against the four tasks (shown in due order:
// Plan meeting, Write report, Buy milk, Meeting notes).
TEST_F(SearchFilterTest, SearchTexts)
{
    // The expected rows are titles joined by commas in list order, and an empty string means that
    // no row is shown. Different keys must all match. A value runs up to the next key, so
    // "summary:plan meeting" looks for both words together. Of "category:a category:b" the first
    // decides: only Travel contains an a, and no category contains a b. In "plancategory:work" the
    // key is recognised inside the word and "plan" is left as free text.
    struct Case
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"", "Plan meeting,Write report,Buy milk,Meeting notes"},
        {"work", "Plan meeting,Buy milk,Meeting notes"},
        {"Work", "Plan meeting,Buy milk,Meeting notes"},
        {"meeting", "Plan meeting,Meeting notes"},
        {"category:work meeting", "Plan meeting,Meeting notes"},
        {"category:work summary:plan meeting", "Plan meeting"},
        {"category:work status:completed", ""},
        {"category:!work", "Write report,Buy milk"},
        {"category:!", "Buy milk"},
        {"category:\"\"", "Buy milk"},
        {"category:a category:b", "Meeting notes"},
        {"category:", "Write report"},
        {"   ", ""},
        {"plancategory:work", "Plan meeting"},
        {"Status:Completed", "Buy milk"},
        {"status:needs_action", "Plan meeting"},
        {"status:in", "Write report"},
        {"status:!cancelled", "Plan meeting,Write report,Buy milk"},
        {"needs_action", "Plan meeting"},
        {"priority:none", "Buy milk"},
        {"priority:high", "Plan meeting"},
        {"priority:low", "Meeting notes"},
        {"class:private", "Plan meeting"},
        {"class:!public", "Plan meeting,Buy milk,Meeting notes"},
        {"class:default", ""},
        {"recurrence:weekly", "Plan meeting"},
        {"url:plan", "Plan meeting"},
        {"attachment:notes", "Write report"},
        {"attachment:2", ""},
        {"location:shop", "Buy milk"},
        {"location:!room", "Write report,Buy milk,Meeting notes"},
        {"description:agenda", "Plan meeting"},
        {"calendar:home", "Write report,Meeting notes"},
        {"calendar:!home", "Plan meeting,Buy milk"},
        {"calendar:\"\"", ""},
        {"summary:meeting location:room", "Plan meeting"},
        {"alarm:all", "Plan meeting,Meeting notes"},
        {"alarm:active", "Plan meeting,Meeting notes"},
        {"alarm:dismissed", "Plan meeting"},
        {"alarm:snoozed", "Meeting notes"},
        {"alarm:!snoozed", "Plan meeting,Write report,Buy milk"},
        {"alarm:ringing", ""},
        {"snoozed", "Meeting notes"},
        {"colour:red", ""},
    };
    // One window serves all cases, so each text replaces the previous one and no filter may
    // linger. The list is read straight after SetValue, which means that filtering has to happen
    // while the text is being set.
    for (const Case& c : cases)
    {
        m_Window->GetSearchEdit()->SetValue(c.text);
        // The quotes in the message make the case of three blanks visible. That search finds
        // nothing, unlike the empty text, which shows all four tasks.
        EXPECT_EQ(c.shown, Shown(m_Window->GetListBox())) << "\"" << c.text << "\"";
    }
}

// Each filter logs its parts and masks; the count line counts the shown rows; the clear button
// appears with a search text and empties the box; a selected row stays selected through searches.
TEST_F(SearchFilterTest, LogsAndCountLine)
{
    // Created before the first search so that its log lines are captured; Flush is called before
    // they are read.
    CLogCapture log(0x1F);
    m_Window->GetSearchEdit()->SetValue("Category:!Work status:needs_action plan");
    log.Flush();
    // The text is logged in lower case. The category appears without its "!", and what remains
    // after the keys are taken out is the free word "plan".
    EXPECT_TRUE(log.Contains("Filtering: Orig: category:!work status:needs_action plan Category: work Trimmed: plan"))
        << log.All();
    // 37 is 32 + 4 + 1, one bit for each of the three parts: category, status and free word. The
    // inverse mask holds only bit 1, which belongs to the category, the one negated part.
    EXPECT_TRUE(log.Contains("Filter Mask: 37 Inverse Filter Mask: 1")) << log.All();
    m_Window->GetSearchEdit()->SetValue("report");
    EXPECT_EQ("Total: 1 (Selected: 0)", m_Window->GetDetailsText()->GetLabel());
    m_Window->GetSearchEdit()->SetValue("e");
    // The selection is made in a filtered list and then has to survive two more changes of the
    // filter: the search for "report" and the emptied box.
    m_Window->GetListBox()->Select(1, true);
    m_Window->UpdateToolbuttonStatus();
    SaveShot(m_Window, "manager-tasks");
    m_Window->GetSearchEdit()->SetValue("report");
    EXPECT_TRUE(m_Window->GetSearchEdit()->ShowsClearIcon());
    // Emptying the box through the icon must also run the filter again, which the total of 4 below
    // confirms.
    ClickClearIcon(m_Window->GetSearchEdit());
    EXPECT_EQ("", m_Window->GetSearchEdit()->GetValue());
    EXPECT_FALSE(m_Window->GetSearchEdit()->ShowsClearIcon());
    // The row selected while the search showed it is still selected.
    EXPECT_EQ("Total: 4 (Selected: 1)", m_Window->GetDetailsText()->GetLabel());
    // Drops the lines logged so far, since clearing the box has already run an empty search. The
    // "x" then makes the step back to an empty text a real change, and the mask is checked on
    // fresh lines: -1, with all bits set, and nothing inverted.
    log.Clear();
    m_Window->GetSearchEdit()->SetValue("x");
    m_Window->GetSearchEdit()->SetValue("");
    log.Flush();
    EXPECT_TRUE(log.Contains("Filter Mask: -1 Inverse Filter Mask: 0")) << log.All();
}

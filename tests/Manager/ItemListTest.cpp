// The manager's item list: sorting by each key both ways, sub-tasks under their parents, and the
// selection through re-sorts, removals and the selection commands.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

class ItemListTest : public ManagerFixture
{
protected:
    void AddEvents()
    {
        AddEvent("UID:a\nSUMMARY:Alpha\nDTSTART:20250916T090000\nDTEND:20250916T100000\nLOCATION:Zoo\n"
                 "CATEGORIES:Work\nURL:http://b\nRRULE:FREQ=WEEKLY\nDTSTAMP:20250101T000000Z\n"
                 "LAST-MODIFIED:20250301T000000Z",
                 {m_Home});
        AddEvent("UID:b\nSUMMARY:beta\nDTSTART:20250916T090000\nDTEND:20250917T080000\nLOCATION:Attic\n"
                 "CATEGORIES:Home\nURL:http://a\nRRULE:FREQ=DAILY\nDTSTAMP:20250201T000000Z\n"
                 "LAST-MODIFIED:20250201T000000Z");
        AddEvent("UID:c\nSUMMARY:Gamma\nDTSTAMP:20250301T000000Z");
        AddEvent("UID:d\nSUMMARY:BETA\nDTSTART:20250915T080000\nDTEND:20250915T090000\nLOCATION:Attic\n"
                 "RRULE:FREQ=YEARLY\nDTSTAMP:20250115T000000Z\nLAST-MODIFIED:20250115T000000Z",
                 {m_Work, m_Home});
    }
    void AddTasks()
    {
        AddTask("UID:t1\nSUMMARY:Parent\nPRIORITY:5\nSTATUS:NEEDS-ACTION\nDUE:20250920T100000");
        AddTask("UID:t2\nSUMMARY:Child z\nRELATED-TO:t1\nPRIORITY:0\nDUE:20250918T100000");
        AddTask("UID:t3\nSUMMARY:Child a\nRELATED-TO:t1\nPRIORITY:9\nDUE:20250919T100000");
        AddTask("UID:t4\nSUMMARY:Solo\nPRIORITY:1\nSTATUS:COMPLETED\nDUE:20250917T100000");
    }
};

// Every key both ways: rows without a value come last (first when reversed), ties go by start
// (text keys) or by summary (time keys), never reversed, and last by UID.
TEST_F(ItemListTest, SortsByEveryKey)
{
    AddEvents();
    CComponentListBox* list = Open()->GetListBox();
    struct Case
    {
        int column;
        const char* order;
    } cases[] = {
        {1, "BETA,Alpha,beta,Gamma"},  {-1, "Gamma,Alpha,beta,BETA"}, {0, "BETA,Alpha,beta,Gamma"},
        {13, "BETA,Alpha,beta,Gamma"}, {2, "BETA,Alpha,beta,Gamma"},  {-2, "Gamma,beta,Alpha,BETA"},
        {3, "Alpha,BETA,beta,Gamma"},  {-3, "Gamma,BETA,beta,Alpha"}, {4, "Gamma,BETA,beta,Alpha"},
        {-4, "Alpha,BETA,beta,Gamma"}, {5, "Alpha,BETA,beta,Gamma"},  {-5, "BETA,beta,Gamma,Alpha"},
        {6, "BETA,Gamma,beta,Alpha"},  {7, "BETA,Gamma,beta,Alpha"},  {-7, "Alpha,beta,BETA,Gamma"},
        {8, "Gamma,beta,Alpha,BETA"},  {-8, "BETA,Alpha,beta,Gamma"}, {11, "Alpha,BETA,beta,Gamma"},
        {-11, "Gamma,beta,BETA,Alpha"}, {12, "BETA,beta,Alpha,Gamma"}, {-12, "Alpha,Gamma,beta,BETA"},
    };
    for (const Case& c : cases)
    {
        list->SortList(c.column);
        EXPECT_EQ(c.order, Shown(list)) << c.column;
        EXPECT_EQ(c.column, CComponentListBox::GetSortColumn());
    }
}

// Sub-tasks stand right under their parent whatever their own key and are sorted among
// themselves; reversing reverses siblings and top-level rows alike. Priority sorts as text (0
// first); status by its shown words.
TEST_F(ItemListTest, SubTasksStayUnderTheirParent)
{
    AddTasks();
    CDialogNewManager* window = Open();
    wxCommandEvent tasks(wxEVT_BUTTON, 101);
    window->GetEventHandler()->ProcessEvent(tasks);
    CComponentListBox* list = window->GetListBox();
    EXPECT_EQ("Solo,Parent,Child z,Child a", Shown(list));
    struct Case
    {
        int column;
        const char* order;
    } cases[] = {
        {2, "Solo,Parent,Child z,Child a"}, {-2, "Parent,Child a,Child z,Solo"}, {3, "Parent,Child a,Child z,Solo"},
        {9, "Solo,Parent,Child z,Child a"}, {-9, "Parent,Child a,Child z,Solo"}, {10, "Solo,Parent,Child z,Child a"},
    };
    for (const Case& c : cases)
    {
        list->SortList(c.column);
        EXPECT_EQ(c.order, Shown(list)) << c.column;
    }
    EXPECT_EQ(1, Row(list, "Child a")->subtasklevel);
}

// A re-sort keeps the selected items and the first shown row; removing selected rows selects
// the row that took the first one's place, and removing the last rows selects no other row.
TEST_F(ItemListTest, SelectionThroughSortAndRemoval)
{
    for (int i = 0; i < 40; ++i)
        AddEvent("UID:u" + std::to_string(i) + "\nSUMMARY:" + std::string(1, char('z' - i % 26)) + std::to_string(i) +
                 "\nDTSTART:202509" + wxString::Format("%02d", 1 + i % 28).ToStdString() + "T090000");
    CComponentListBox* list = Open()->GetListBox();
    list->Select(12, true);
    list->Select(20, true);
    list->ScrollToRow(10);
    const wxArrayString selected = list->GetSelectedItemGuids();
    ASSERT_EQ(10u, list->GetVisibleRowsBegin());
    list->SortList(-3);
    wxArrayString after = list->GetSelectedItemGuids();
    after.Sort();
    wxArrayString before = selected;
    before.Sort();
    EXPECT_EQ(before, after);
    EXPECT_EQ(10u, list->GetVisibleRowsBegin());

    list->SortList(1);
    list->DeselectAll();
    const wxString next = list->GetItemGuid(7);
    wxArrayString gone;
    gone.Add(list->GetItemGuid(5));
    gone.Add(list->GetItemGuid(6));
    list->Remove(gone);
    EXPECT_EQ(38u, list->GetRowCount());
    EXPECT_EQ(wxArrayString(1, &next), list->GetSelectedItemGuids());
    wxArrayString last;
    last.Add(list->GetItemGuid(37));
    list->Remove(last);
    EXPECT_EQ(wxArrayString(1, &next), list->GetSelectedItemGuids());
    EXPECT_EQ(wxString(), list->GetItemGuid(37));
}

// "Select duplicates" selects all but the last of every group of equal summaries (case
// ignored); toggling inverts; the UID lists count hidden rows only where they should.
TEST_F(ItemListTest, SelectionCommands)
{
    const char* summaries[] = {"A", "a", "B", "A"};
    for (int i = 0; i < 4; ++i)
        AddEvent("UID:s" + std::to_string(i) + "\nSUMMARY:" + summaries[i] + "\nDTSTART:2025091" + std::to_string(i) +
                 "T090000");
    CComponentListBox* list = Open()->GetListBox();
    list->SelectDuplicates();
    EXPECT_EQ((std::vector<bool>{true, true, false, false}),
              (std::vector<bool>{list->IsSelected(0), list->IsSelected(1), list->IsSelected(2), list->IsSelected(3)}));
    list->ToggleSelection();
    EXPECT_EQ("s2,s3", wxJoin(list->GetSelectedItemGuids(), ',', 0));
    list->SetFilter("b");
    EXPECT_EQ("s2", wxJoin(list->GetSelectedItemGuids(), ',', 0));
    EXPECT_EQ(4u, list->GetAllItemGuids().size());
}

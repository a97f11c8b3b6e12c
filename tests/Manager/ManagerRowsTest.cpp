// The manager's rows: which occurrence each view shows, what it drops, and what a row holds.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace
{
std::string Joined(const wxArrayString& texts)
{
    // The zero escape character turns off escaping, so a comma inside a text looks the same as the
    // comma between two texts.
    return wxJoin(texts, ',', 0).ToStdString();
}

// A missing date is part of what the cases expect, so an invalid time becomes "-" before Format,
// which needs a valid one, can be reached. Seconds are not compared.
std::string When(const wxDateTime& time)
{
    return time.IsValid() ? time.Format("%Y-%m-%d %H:%M").ToStdString() : "-";
}
}   // namespace

// Adds to the manager's fixture a helper that turns one item into the text of its row's dates, so
// that a table of cases can be compared as plain strings. The helper looks up the open window
// itself, so a test has to call Open() first.
class ManagerRowsTest : public ManagerFixture
{
protected:
    // start and end of the item's row in the view ("dropped" when the view has no row).
    std::string Dates(const std::string& kind, const std::string& lines, int view)
    {
        // The item of the case before must be gone, as only the first row is read below.
        m_Store.Clear("", false);
        Add(kind, "SUMMARY:It\n" + lines);
        CDialogNewManager* window = CDialogNewManager::Find();
        // The two flags select the view: both false for the original dates, only the first true
        // for the current occurrence, both true for upcoming.
        const bool moved = view != CDialogNewManager::c_ViewOriginal;
        CListBoxComponentArray rows = window->CreateListItems(
            kind == "VTODO" ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT, moved, view == CDialogNewManager::c_ViewUpcoming);
        std::string text = rows.empty() ? "dropped" : When(rows[0]->dtStart) + " / " + When(rows[0]->dtEnd);
        // The caller owns the rows, so they are deleted here, after their dates have been copied
        // into the text.
        for (ListBoxComponent* row : rows)
            delete row;
        return text;
    }
};

// Each view's dates of one item; now is Monday 15 September 2025, 12:00.
TEST_F(ManagerRowsTest, ViewsOfAnItem)
{
    // The dates follow from noon on 15 September. The weekly event's occurrence of that Monday
    // ended at 10:00, so the current view moves on to the 22nd. The excluded 13:00 occurrence of
    // the 15th still shows in the current view, while upcoming skips to the 16th. COUNT=5 ends the
    // series on 5 September, so upcoming has nothing left to show.
    struct Case
    {
        const char* name;
        const char* kind;
        const char* lines;
        int view;
        // An all-day end is the last day covered, not the exclusive DTEND: a DTEND of 20250916
        // reads as the 15th.
        const char* dates;
    } cases[] = {
        {"all-day day", "VEVENT", "DTSTART;VALUE=DATE:20250915\nDTEND;VALUE=DATE:20250916", 1014,
         "2025-09-15 00:00 / 2025-09-15 00:00"},
        {"all-day day, today", "VEVENT", "DTSTART;VALUE=DATE:20250915\nDTEND;VALUE=DATE:20250916", 1016,
         "2025-09-15 00:00 / 2025-09-15 00:00"},
        {"all-day days", "VEVENT", "DTSTART;VALUE=DATE:20250913\nDTEND;VALUE=DATE:20250916", 1014,
         "2025-09-13 00:00 / 2025-09-15 00:00"},
        {"weekly, original", "VEVENT", "DTSTART:20250602T090000\nDTEND:20250602T100000\nRRULE:FREQ=WEEKLY", 1014,
         "2025-06-02 09:00 / 2025-06-02 10:00"},
        {"weekly, current", "VEVENT", "DTSTART:20250602T090000\nDTEND:20250602T100000\nRRULE:FREQ=WEEKLY", 1015,
         "2025-09-22 09:00 / 2025-09-22 10:00"},
        {"exception, current", "VEVENT", "DTSTART:20250601T130000\nDTEND:20250601T140000\nRRULE:FREQ=DAILY\nEXDATE:20250915T130000",
         1015, "2025-09-15 13:00 / 2025-09-15 14:00"},
        {"exception, upcoming", "VEVENT", "DTSTART:20250601T130000\nDTEND:20250601T140000\nRRULE:FREQ=DAILY\nEXDATE:20250915T130000",
         1016, "2025-09-16 13:00 / 2025-09-16 14:00"},
        {"daily due only", "VTODO", "DUE:20250901T080000\nRRULE:FREQ=DAILY", 1015, "- / 2025-09-16 08:00"},
        {"daily due only, upcoming", "VTODO", "DUE:20250901T080000\nRRULE:FREQ=DAILY", 1016, "- / 2025-09-16 08:00"},
        {"no dates, upcoming", "VTODO", "STATUS:NEEDS-ACTION", 1016, "- / -"},
        {"ended yesterday", "VEVENT", "DTSTART:20250914T090000\nDTEND:20250914T100000", 1016, "dropped"},
        {"ended yesterday, current", "VEVENT", "DTSTART:20250914T090000\nDTEND:20250914T100000", 1015,
         "2025-09-14 09:00 / 2025-09-14 10:00"},
        {"count ended, upcoming", "VEVENT", "DTSTART:20250901T090000\nDTEND:20250901T100000\nRRULE:FREQ=DAILY;COUNT=5",
         1016, "dropped"},
    };
    // Dates() uses the window from Find() without a check, so it must be open before the first
    // case.
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(c.dates, Dates(c.kind, c.lines, c.view)) << c.name;
}

// A row holds the item's texts, calendars in the item's order, alarms with a trigger paired with
// the computed alarms, the attachment's shown name, the task fields and the time stamps.
TEST_F(ManagerRowsTest, RowFields)
{
    // Calendars and categories hold the same two names in opposite orders, so a mix-up of the two
    // lists shows. The first alarm has no trigger and must give neither a text nor a time.
    AddTask("UID:t\nSUMMARY:Plan\nLOCATION:Room 1\nDESCRIPTION:Line one\nURL:https://example.org/x\n"
            "PRIORITY:3\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:40\nCLASS:PRIVATE\nCATEGORIES:Work\nCATEGORIES:Home\n"
            "DTSTAMP:20250101T100000Z\nATTACH:file:///tmp/report~1.pdf\nDUE:20250920T100000\n"
            "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nEND:VALARM\n"
            "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT15M\nEND:VALARM",
            {m_Home, m_Work});
    // LAST-MODIFIED is no valid time here, and the event must still get its row.
    AddEvent("UID:e\nSUMMARY:Trip\nDTSTART:20250920T100000\nATTACH:file:///tmp/a\\~b~c.txt\nLAST-MODIFIED:x");
    CDialogNewManager* window = Open();
    CListBoxComponentArray tasks = window->CreateListItems(ICAL_VTODO_COMPONENT, false, false);
    ASSERT_EQ(1u, tasks.size());
    const ListBoxComponent& task = *tasks[0];
    EXPECT_EQ("t", task.GetGuid());
    EXPECT_EQ("Room 1", task.GetLocation());
    EXPECT_EQ("Line one", task.GetDescription());
    EXPECT_EQ("https://example.org/x", task.GetUrl());
    EXPECT_EQ(3, task.priority);
    EXPECT_EQ(ICAL_STATUS_INPROCESS, task.status);
    EXPECT_EQ(40, task.percents);
    EXPECT_EQ(ICAL_CLASS_PRIVATE, task.classValue);
    EXPECT_EQ("Home,Work", Joined(task.GetCalendars()));
    EXPECT_EQ("Work,Home", Joined(task.GetCategories()));
    EXPECT_EQ("15 minutes", Joined(task.GetAlarmTexts()));
    ASSERT_EQ(1u, task.GetAlarmTimes().size());
    // The shown name ends at the tilde: "report~1.pdf" gives "report".
    EXPECT_EQ("report", task.GetAttachment());
    EXPECT_EQ("2025-01-01", task.dtCreated.FormatISODate());
    // The task has a DTSTAMP but no LAST-MODIFIED, and both stamps are then equal.
    EXPECT_EQ(task.dtCreated, task.dtModified);
    EXPECT_EQ(ICAL_NO_RECURRENCE, task.recurring);
    CListBoxComponentArray events = window->CreateListItems(ICAL_VEVENT_COMPONENT, false, false);
    ASSERT_EQ(1u, events.size());
    // A tilde after a backslash belongs to the name and loses the backslash; the next, bare one
    // ends it.
    EXPECT_EQ("a~b", events[0]->GetAttachment());
    EXPECT_EQ(ICAL_STATUS_NONE, events[0]->status);
    for (ListBoxComponent* row : tasks)
        delete row;
    for (ListBoxComponent* row : events)
        delete row;
}

// Sub-tasks get their parent's row and its level plus one whatever the order of the rows; a
// parent that is not listed leaves a row at the top, and links that come back to their start
// end: no row loops.
TEST_F(ManagerRowsTest, ParentLevels)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> rows;   // UID, parent UID
        // Expected levels in the order of the rows. In the circle P, Q, R the link from R back to
        // P is dropped, which makes R the top at 0, Q 1 and P 2.
        std::vector<int> levels;
    } cases[] = {
        {{{"C", "B"}, {"B", "A"}, {"A", ""}}, {2, 1, 0}},
        {{{"D", "C"}, {"C", "B"}, {"B", "A"}, {"A", ""}}, {3, 2, 1, 0}},
        {{{"X", "missing"}, {"Y", "X"}}, {0, 1}},
        {{{"S", "S"}}, {0}},
        {{{"P", "Q"}, {"Q", "R"}, {"R", "P"}}, {2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        CListBoxComponentArray rows;
        for (const auto& [uid, parent] : c.rows)
        {
            auto* row = new ListBoxComponent;
            row->uid = uid;
            row->parentUid = parent;
            rows.push_back(row);
        }
        // Works on the uid and parentUid of the given rows alone, so this test needs neither items
        // in the store nor an open window.
        CDialogNewManager::UpdateParentRelations(rows);
        std::vector<int> levels;
        for (ListBoxComponent* row : rows)
        {
            levels.push_back(row->subtasklevel);
            // Counts the parents above the row, which must equal its level. The deepest case has
            // three, so the limit of ten turns a loop into a failure instead of a hang.
            int steps = 0;
            for (const ListBoxComponent* up = row->parent; up; up = up->parent)
                ASSERT_LT(++steps, 10);
            EXPECT_EQ(row->subtasklevel, steps) << row->uid;
            delete row;
        }
        EXPECT_EQ(c.levels, levels) << c.rows[0].first;
    }
}

// The texts of the item list's rows: status, priority, class and recurrence words in their shown
// and filter forms, the date line, and whether a row still lies ahead.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace
{
// Builds a moment in September 2025, the month that the tables below use, so At(16, 9) is 09/16/25
// 9:00 in the expected texts. The casts turn the int arguments into the narrower unsigned type
// that wxDateTime takes for day, hour and minute.
wxDateTime At(int day, int hour, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Sep, 2025,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}
}   // namespace

// Adds nothing to the base fixture but gives these tests a suite name of their own. DateLine
// relies on the inherited store, calendars and Open(), while the other two tests call static
// functions on bare rows and open no window.
class RowTextsTest : public ManagerFixture
{
};

TEST_F(RowTextsTest, Words)
{
    // One status with both of its texts: shown is expected when the second argument of
    // GetStatusText is false, filter when it is true. ICAL_STATUS_NONE has a word of its own,
    // whereas 0 and ICAL_STATUS_TENTATIVE give an empty text.
    struct Case
    {
        icalproperty_status status;
        int percents;
        bool completedDate;
        const char* shown;
        const char* filter;
    } statuses[] = {
        {ICAL_STATUS_INPROCESS, 0, false, "In Progress (0%)", "In Progress"},
        {ICAL_STATUS_INPROCESS, 40, false, "In Progress (40%)", "In Progress"},
        {ICAL_STATUS_COMPLETED, 0, false, "Completed", "Completed"},
        {ICAL_STATUS_COMPLETED, 0, true, "Completed (09/14/25)", "Completed"},
        {ICAL_STATUS_NEEDSACTION, 0, false, "Needs Action", "Needs Action"},
        {ICAL_STATUS_CANCELLED, 0, false, "Cancelled", "Cancelled"},
        {ICAL_STATUS_NONE, 0, false, "None", "None"},
        {static_cast<icalproperty_status>(0), 0, false, "", ""},
        {ICAL_STATUS_TENTATIVE, 0, false, "", ""},
    };
    for (const Case& c : statuses)
    {
        ListBoxComponent row;
        row.status = c.status;
        row.percents = static_cast<unsigned char>(c.percents);
        // The completion date stays unset unless the case asks for it, which separates plain
        // "Completed" from "Completed (09/14/25)". The hour, 18, does not appear in the text.
        if (c.completedDate)
            row.completed = At(14, 18);
        EXPECT_EQ(c.shown, CComponentListBox::GetStatusText(&row, false)) << c.shown;
        // The filter form drops the details that vary from row to row: 40 percent still gives "In
        // Progress", and a completion date still gives "Completed".
        EXPECT_EQ(c.filter, CComponentListBox::GetStatusText(&row, true)) << c.shown;
    }
    // Indexed by the priority number: 0 is no priority, 1 to 4 are high, 5 alone is normal and 6
    // to 9 are low. The loop below reads entries 0 to 9, so the table must keep exactly ten pairs
    // in this order.
    const char* priorities[][2] = {{"No priority", "None"},  {"High priority", "High"}, {"High priority", "High"},
                                   {"High priority", "High"}, {"High priority", "High"}, {"Normal priority", "Normal"},
                                   {"Low priority", "Low"},   {"Low priority", "Low"},   {"Low priority", "Low"},
                                   {"Low priority", "Low"}};
    for (int priority = 0; priority <= 9; ++priority)
    {
        ListBoxComponent row;
        row.priority = static_cast<unsigned char>(priority);
        EXPECT_EQ(priorities[priority][0], CComponentListBox::GetPriorityText(&row, false)) << priority;
        EXPECT_EQ(priorities[priority][1], CComponentListBox::GetPriorityText(&row, true)) << priority;
    }
    // The values are held as int because 0 is listed beside the enumerators. ICAL_CLASS_NONE reads
    // "Default", while 0 and ICAL_CLASS_X give an empty text. Both forms of the class text are the
    // same, so one expected word serves for two checks.
    const std::pair<int, const char*> classes[] = {{ICAL_CLASS_PUBLIC, "Public"},
                                                   {ICAL_CLASS_PRIVATE, "Private"},
                                                   {ICAL_CLASS_CONFIDENTIAL, "Confidential"},
                                                   {ICAL_CLASS_NONE, "Default"},
                                                   {0, ""},
                                                   {ICAL_CLASS_X, ""}};
    for (const auto& [value, text] : classes)
    {
        ListBoxComponent row;
        row.classValue = static_cast<icalproperty_class>(value);
        EXPECT_EQ(text, CComponentListBox::GetClassText(&row, false));
        EXPECT_EQ(text, CComponentListBox::GetClassText(&row, true));
    }
    // Just the daily, weekly, monthly and yearly rules have a word. An hourly rule gives the same
    // empty text as no recurrence at all. GetRecurrenceText takes no filter flag, so there is a
    // single form to check.
    const std::pair<int, const char*> recurrences[] = {
        {ICAL_DAILY_RECURRENCE, "Daily"},   {ICAL_WEEKLY_RECURRENCE, "Weekly"}, {ICAL_MONTHLY_RECURRENCE, "Monthly"},
        {ICAL_YEARLY_RECURRENCE, "Yearly"}, {ICAL_HOURLY_RECURRENCE, ""},       {ICAL_NO_RECURRENCE, ""}};
    for (const auto& [value, text] : recurrences)
    {
        ListBoxComponent row;
        row.recurring = static_cast<unsigned char>(value);
        EXPECT_EQ(text, CComponentListBox::GetRecurrenceText(&row));
    }
}

// The date line of all-day, multi-day, recurring and task rows and of items in several
// calendars; the creation or modification time is added while the list sorts by it.
TEST_F(RowTextsTest, DateLine)
{
    // The event is put into two calendars so that the line has to list both names. Its own dates
    // play no part, because each case sets the dates on the row.
    AddEvent("UID:two\nSUMMARY:x", {m_Work, m_Home});
    CalendarComponent* twoCalendars = m_Store.GetComponent("two");
    // The column is passed to SortList before the text is built. Column -11 adds the creation time
    // and 12 the modification time, while 1 adds neither. An end equal to or before the start is
    // left out of the line, and a row with just an end shows that end alone.
    struct Case
    {
        const char* name;
        wxDateTime start;
        wxDateTime end;
        bool allDay;
        int column;
        const char* text;
    } cases[] = {
        {"timed, one day", At(16, 9), At(16, 10), false, 1, "9:00 - 10:00   09/16/25  -  [Work] [Home] "},
        {"same minute", At(16, 9), At(16, 9), false, 1, "9:00 09/16/25  -  [Work] [Home] "},
        {"several days", At(16, 9), At(18, 17, 30), false, 1, "9:00 09/16/25 - 17:30 09/18/25  -  [Work] [Home] "},
        {"all-day, one day", At(16, 0), At(16, 0), true, 1, "09/16/25  -  [Work] [Home] "},
        {"all-day, days", At(16, 0), At(18, 0), true, 1, "09/16/25 - 09/18/25  -  [Work] [Home] "},
        {"due only", wxDateTime(), At(20, 17), false, 1, "17:00 09/20/25  -  [Work] [Home] "},
        {"end before start", At(16, 9), At(15, 9), false, 1, "9:00 09/16/25  -  [Work] [Home] "},
        {"no dates", wxDateTime(), wxDateTime(), false, 1, "[Work] [Home] "},
        {"created", At(16, 9), At(16, 10), false, -11,
         "9:00 - 10:00   09/16/25  -  [Work] [Home]   -  Created: 09/01/25 8:15"},
        {"modified unknown", wxDateTime(), wxDateTime(), false, 12, "[Work] [Home]   -  Modified: Unknown"},
    };
    // The window has to be open before the loop, since its list box holds the sort column that the
    // date line depends on.
    CDialogNewManager* window = Open();
    for (const Case& c : cases)
    {
        ListBoxComponent row;
        // The row points to the stored event, which is where the calendar names come from, as
        // nothing else set on the row carries them.
        row.record = twoCalendars;
        row.dtStart = c.start;
        row.dtEnd = c.end;
        row.bAllDay = c.allDay;
        // Set for every case, yet it shows up only in the one sorted by column -11, as "09/01/25
        // 8:15". The modification time is never set, so sorting by column 12 ends in "Modified:
        // Unknown".
        row.dtCreated = At(1, 8, 15);
        // Must come before FormatDateString, which is given nothing but the row and still changes
        // its text with the current sort column.
        window->GetListBox()->SortList(c.column);
        EXPECT_EQ(c.text, CComponentListBox::FormatDateString(&row)) << c.name;
    }
}

// Now is 15 September, noon: an all-day row of today is ahead all day, one of yesterday not; a
// timed row that began an hour ago without an end is not; a row without dates always is.
TEST_F(RowTextsTest, StillAhead)
{
    // For an all-day row the day counts and not the moment: At(15, 0) lies twelve hours before
    // noon and is still ahead. For a timed row the end decides if there is one, so 11:00 to 13:00
    // is ahead while 11:00 without an end is over.
    struct Case
    {
        wxDateTime start;
        wxDateTime end;
        bool allDay;
        bool ahead;
    } cases[] = {
        {At(15, 0), At(15, 0), true, true},      {At(14, 0), At(14, 0), true, false},
        {At(15, 11), wxDateTime(), false, false}, {At(15, 11), At(15, 13), false, true},
        {wxDateTime(), wxDateTime(), false, true}, {wxDateTime(), At(16, 8), false, true},
    };
    for (const Case& c : cases)
    {
        ListBoxComponent row;
        row.dtStart = c.start;
        row.dtEnd = c.end;
        row.bAllDay = c.allDay;
        // A failing case is named by its start. Rows without one print "-", because an invalid
        // wxDateTime must not be formatted.
        EXPECT_EQ(c.ahead, CComponentListBox::IsLaterThanToday(&row))
            << (c.start.IsValid() ? c.start.Format().ToStdString() : "-");
    }
}

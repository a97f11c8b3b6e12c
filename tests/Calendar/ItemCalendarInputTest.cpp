// The month calendar's answers to the user: the day's context menu, double clicks, the wheel,
// and dragging an event box to another day, which moves the event in its calendars.
#include <cstring>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include "CalendarFixture.h"

namespace
{
std::string Iso(const wxDateTime& day)
{
    return day.IsValid() ? day.FormatISODate().ToStdString() : "none";
}

// The property line of the kind in the item's text (folded lines joined), "" when there is none.
std::string Line(std::string ical, const std::string& name)
{
    for (const char* fold : {"\r\n ", "\n "})
        for (size_t at = ical.find(fold); at != std::string::npos; at = ical.find(fold))
            ical.erase(at, strlen(fold));
    size_t at = 0;
    while ((at = ical.find(name, at)) != std::string::npos)
    {
        if (at == 0 || ical[at - 1] == '\n')
        {
            const char next = ical[at + name.size()];
            if (next == ':' || next == ';')
            {
                const size_t end = ical.find_first_of("\r\n", at);
                return ical.substr(at, end - at);
            }
        }
        at += name.size();
    }
    return "";
}

class MonthInteraction : public CalendarFixture
{
protected:
    // A 140 x 120 grid of September 2025 (cells 20 x 20) with event boxes.
    void MakeBoxCalendar()
    {
        MakeCalendar(140, 120);
        Solid("box", 4, 4, 10, 10, 10);
        AddBoxTemplate("box");
        Layout();
    }
    // Presses at from, moves to each point and releases at the last one.
    eEventResult Drag(wxPoint from, std::vector<wxPoint> path)
    {
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, from.x, from.y);
        EXPECT_EQ(m_Calendar->OnLeftDown(down), EVENT_RESULT_REDRAW);
        EXPECT_TRUE(m_Calendar->IsDragging());
        for (const wxPoint& p : path)
        {
            wxMouseEvent move = Mouse(wxEVT_MOTION, p.x, p.y);
            m_Calendar->OnMouseMove(move);
        }
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, path.back().x, path.back().y);
        return m_Calendar->OnLeftUp(up);
    }
    std::string Stored(const wxString& uid)
    {
        CalendarComponent* component = m_Store.GetComponent(uid);
        if (!component || !component->component)
            return "";
        char* text = icalcomponent_as_ical_string_r(component->component);
        std::string result = text;
        free(text);
        return result;
    }
};

// A day's menu: an edit entry for each of its items (the ids tell the control window which),
// then its delete entries, then a new event and a new task on that day. Moves and the alarm are
// offered for a day with one item only; an item without a summary is named "*Empty*".
TEST_F(MonthInteraction, ADayWithThreeEventsOffersAnEditAndADeleteEntryForEach)
{
    for (const char* uid : {"a", "b", "c"})
        AddEvent(std::string("UID:") + uid + "\nSUMMARY:" + uid + "\nDTSTART:20250903T100000\nDTEND:20250903T110000");
    AddEvent("UID:e\nDTSTART:20250903T120000\nDTEND:20250903T130000");   // no summary
    MakeCalendar(140, 120);
    Layout();
    wxString title;
    std::unique_ptr<wxMenu> menu(m_Calendar->GetContextMenu(wxPoint(45, 5), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(menu.get()), "200 201 202 203 - [300 301 302 303 - 101] - 102 105");
    EXPECT_EQ(menu->GetLabelText(201), "Edit \"b\"");
    EXPECT_EQ(menu->GetLabelText(203), "Edit \"*Empty*\"");
    EXPECT_EQ(menu->GetLabelText(301), "b");
    EXPECT_EQ(menu->GetLabelText(303), "*Empty*");
    EXPECT_EQ(menu->GetLabelText(102), "New event");
    EXPECT_EQ(menu->GetLabelText(105), "New task");
    EXPECT_EQ(wxJoin(m_Context.m_MenuIds, ','), "a,b,c,e");
    EXPECT_EQ(m_Context.m_Trigger, "TestSkin::Calendar");
    EXPECT_EQ(Iso(m_Context.m_MenuDate), "2025-09-03");
    EXPECT_EQ(m_Context.m_TodoSorting, TODOLIST_SORT_LAST);
    EXPECT_EQ(Iso(m_Context.m_TodoDate), "2025-09-03");
}

TEST_F(MonthInteraction, OneMovableEventOffersMovesAndItsOwnDeleteEntry)
{
    AddEvent("UID:a\nDTSTART:20250903T100000\nDTEND:20250903T110000");   // no summary
    AddEvent("UID:w\nSUMMARY:Weekly\nDTSTART:20250904T100000\nDTEND:20250904T110000\nRRULE:FREQ=WEEKLY");
    MakeCalendar(140, 120);
    Layout();
    wxString title;
    std::unique_ptr<wxMenu> menu(m_Calendar->GetContextMenu(wxPoint(45, 5), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(menu.get()), "200 1001 1003 - 300 - 102 105");
    EXPECT_EQ(menu->GetLabelText(200), "Edit \"*Empty*\"");
    EXPECT_EQ(menu->GetLabelText(300), "Delete \"\"");
    // A series is not movable.
    menu.reset(m_Calendar->GetContextMenu(wxPoint(65, 5), title));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(menu.get()), "200 - 300 - 102 105");
    EXPECT_EQ(menu->GetLabelText(200), "Edit \"Weekly\"");
}

// A long summary is cut with an ellipsis in the day's menu, its edit and delete entries alike, so
// that the menu stays about as wide as forty characters of the menu's font, at 100 % and at 200 %;
// a short one, and an "&" in it, are kept as they are.
TEST_F(MonthInteraction, LongSummariesAreCutInTheDaysMenu)
{
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    const wxString longName = "Quarterly planning review with the design, engineering and support teams";
    const struct
    {
        const char* summary;
        bool cut;
    } rows[] = {{"Dentist", false}, {"R&D budget", false}, {"Quarterly planning review with the design, "
                                                            "engineering and support teams", true},
                {"R&D: quarterly planning review with the design, engineering and support teams", true},
                {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", true}};
    for (double scale : {1.0, 2.0})
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(row.summary) + " at " + std::to_string(scale));
            gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
            AddEvent(std::string("UID:a\nSUMMARY:") + row.summary + "\nDTSTART:20250903T100000\nDTEND:20250903T110000");
            AddEvent(std::string("UID:b\nSUMMARY:") + row.summary + "\nDTSTART:20250904T100000\nDTEND:20250904T110000");
            AddEvent("UID:c\nSUMMARY:c\nDTSTART:20250904T120000\nDTEND:20250904T130000");
            MakeCalendar(140, 120);
            Layout();
            wxString title;
            std::unique_ptr<wxMenu> one(m_Calendar->GetContextMenu(wxPoint(45, 5), title));
            std::unique_ptr<wxMenu> two(m_Calendar->GetContextMenu(wxPoint(65, 5), title));
            ASSERT_TRUE(one && two);
            wxScreenDC dc;
            dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            const wxString summary = wxString::FromUTF8(row.summary);
            wxString escaped = summary;
            escaped.Replace("&", "&&");
            for (const wxString& label : {one->GetLabel(200), one->GetLabel(300), two->GetLabel(200), two->GetLabel(300)})
            {
                SCOPED_TRACE(label.ToStdString());
                EXPECT_LE(dc.GetTextExtent(wxStripMenuCodes(label)).x, 40 * dc.GetCharWidth());
                if (!row.cut)
                {
                    EXPECT_NE(wxNOT_FOUND, label.Find(escaped));
                    continue;
                }
                EXPECT_EQ(wxNOT_FOUND, label.Find(escaped));
                EXPECT_NE(wxNOT_FOUND, label.Find("..."));
                // What is kept is the summary's beginning, with its "&" doubled.
                EXPECT_NE(wxNOT_FOUND, label.Find(escaped.Left(6)));
            }
        }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}

// An empty day has a menu only when one is asked for always: a new event or task on it.
TEST_F(MonthInteraction, AnEmptyDayOffersNewItemsOnlyWhenAMenuIsAskedForAlways)
{
    MakeCalendar(140, 120);
    Layout();
    wxString title;
    EXPECT_EQ(m_Calendar->GetContextMenu(wxPoint(45, 5), title), nullptr);
    std::unique_ptr<wxMenu> menu(m_Calendar->GetContextMenu(wxPoint(45, 5), title, true));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuIds(menu.get()), "102 105");
    EXPECT_EQ(Iso(m_Context.m_MenuDate), "2025-09-03");
    // Outside every shown day there is no menu at all.
    EXPECT_EQ(m_Calendar->GetContextMenu(wxPoint(45, 105), title, true), nullptr);
}

TEST_F(MonthInteraction, DoubleClickOnAnEmptyDayOpensANewEvent)
{
    MakeCalendar(140, 120);
    Layout();
    wxMouseEvent click = Mouse(wxEVT_LEFT_DCLICK, 45, 5);
    EXPECT_EQ(m_Calendar->OnLeftDoubleClick(click), EVENT_RESULT_NONE);
    EXPECT_EQ(m_Context.m_Opened, (std::vector<wxString>{"event '' 2025-09-03 allday TestSkin::Calendar"}));
    m_Context.m_Opened.clear();
    m_Windows.m_Config.DoubleClickCalendarAction.Set(wxString(), wxString(), DOUBLE_CLICK_NOTHING);
    m_Calendar->OnLeftDoubleClick(click);
    EXPECT_TRUE(m_Context.m_Opened.empty());
}

TEST_F(MonthInteraction, DoubleClickOnABoxOpensItsEditor)
{
    AddEvent("UID:ev\nSUMMARY:Event\nDTSTART:20250902T090000\nDTEND:20250902T100000");
    AddItem("VTODO", "UID:td\nSUMMARY:Task\nDTSTART:20250904T090000\nDUE:20250904T100000");
    m_Store.SetQuerySettings({true, false, false});
    MakeBoxCalendar();
    for (wxPoint at : {wxPoint(25, 5), wxPoint(65, 5), wxPoint(105, 5)})
    {
        wxMouseEvent click = Mouse(wxEVT_LEFT_DCLICK, at.x, at.y);
        m_Calendar->OnLeftDoubleClick(click);
    }
    EXPECT_EQ(m_Context.m_Opened,
              (std::vector<wxString>{"event 'ev' 2025-09-02 allday TestSkin::Calendar", "task 'td' TestSkin::Calendar",
                                     "event '' 2025-09-06 allday TestSkin::Calendar"}));
}

TEST_F(MonthInteraction, WheelMovesTheMonthOncePerQuarterSecond)
{
    m_Windows.m_Config.CalendarWheelScroll.Set(wxString(), wxString(), 1);
    MakeCalendar(140, 120);
    Layout();
    wxMouseEvent forward = Mouse(wxEVT_MOUSEWHEEL, 5, 5, 120);
    EXPECT_EQ(m_Calendar->OnMouseWheel(forward), EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE);
    m_Clock.AdvanceMillis(100);
    EXPECT_EQ(m_Calendar->OnMouseWheel(forward), EVENT_RESULT_NONE);
    ASSERT_EQ(m_Context.m_Months.size(), 1u);
    EXPECT_EQ(Iso(m_Context.m_Months[0]), "2025-10-01");
    m_Clock.AdvanceMillis(200);
    wxMouseEvent back = Mouse(wxEVT_MOUSEWHEEL, 5, 5, -1);
    m_Calendar->OnMouseWheel(back);
    EXPECT_EQ(Iso(m_Context.m_Months.back()), "2025-09-01");
    // A step of 0 leaves the month but still asks for a month-change redraw.
    m_Windows.m_Config.CalendarWheelScroll.Set(wxString(), wxString(), 0);
    m_Clock.AdvanceMillis(300);
    EXPECT_EQ(m_Calendar->OnMouseWheel(forward), EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE);
    EXPECT_EQ(Iso(m_Context.m_Months.back()), "2025-09-01");
}

TEST_F(MonthInteraction, DraggedTimedEventKeepsItsTimesInItsOwnZone)
{
    AddEvent("UID:meet\nSUMMARY:Meeting\nDTSTART;TZID=Europe/Helsinki:20250916T093000\n"
             "DTEND;TZID=Europe/Helsinki:20250916T110000");
    MakeBoxCalendar();
    // Tuesday 16th is row 2, column 1; Thursday 18th column 3.
    ASSERT_EQ(m_Calendar->GetScheduleEvents().size(), 1u);
    EXPECT_EQ(m_Calendar->GetScheduleEvents()[0]->GetItemRect(), wxRect(20, 40, 20, 20));
    Recorder()->m_Written.clear();
    m_Clock.SetLocal(2025, 9, 15, 14, 0);
    EXPECT_EQ(Drag(wxPoint(25, 42), {wxPoint(45, 45), wxPoint(65, 45)}), EVENT_RESULT_REDRAW_EVERYTHING);
    EXPECT_FALSE(m_Calendar->IsDragging());
    EXPECT_EQ(m_Context.m_Suppressions, 0);
    ASSERT_EQ(Recorder()->m_Written.size(), 1u);
    const std::string written = Recorder()->m_Written[0];
    EXPECT_EQ(Line(written, "DTSTART"), "DTSTART;TZID=Europe/Helsinki:20250918T093000");
    EXPECT_EQ(Line(written, "DTEND"), "DTEND;TZID=Europe/Helsinki:20250918T110000");
    EXPECT_EQ(Line(written, "LAST-MODIFIED"), "LAST-MODIFIED:20250915T110000Z");
    Layout();
    EXPECT_EQ(m_Calendar->GetScheduleEvents()[0]->GetItemRect(), wxRect(60, 40, 20, 20));
}

TEST_F(MonthInteraction, DraggedAllDayItemsStayAllDay)
{
    AddEvent("UID:trip\nSUMMARY:Trip\nDTSTART;VALUE=DATE:20250916\nDTEND;VALUE=DATE:20250918");
    AddItem("VTODO", "UID:chore\nSUMMARY:Chore\nDTSTART;VALUE=DATE:20250923\nDUE;VALUE=DATE:20250924");
    m_Store.SetQuerySettings({true, false, false});
    MakeBoxCalendar();
    EXPECT_EQ(Drag(wxPoint(25, 42), {wxPoint(85, 45)}), EVENT_RESULT_REDRAW_EVERYTHING);   // to Friday 19th
    EXPECT_EQ(Line(Stored("trip"), "DTSTART"), "DTSTART;VALUE=DATE:20250919");
    EXPECT_EQ(Line(Stored("trip"), "DTEND"), "DTEND;VALUE=DATE:20250921");
    Layout();
    // The task on Tuesday 23rd (row 3, column 1) to Wednesday 24th.
    EXPECT_EQ(Drag(wxPoint(25, 62), {wxPoint(45, 65)}), EVENT_RESULT_REDRAW_EVERYTHING);
    EXPECT_EQ(Line(Stored("chore"), "DTSTART"), "DTSTART;VALUE=DATE:20250924");
    EXPECT_EQ(Line(Stored("chore"), "DUE"), "DUE;VALUE=DATE:20250925");
}

TEST_F(MonthInteraction, DraggingOneOccurrenceSplitsItOffTheSeries)
{
    AddEvent("UID:weekly\nSUMMARY:Standup\nDTSTART;TZID=Europe/Helsinki:20250901T093000\n"
             "DTEND;TZID=Europe/Helsinki:20250901T100000\nRRULE:FREQ=WEEKLY\n"
             "X-TOSKAVELIN-CALDAV-HREF:/cal/weekly.ics\nX-TOSKAVELIN-CALDAV-ETAG:\"7\"\n"
             "X-TOSKAVELIN-GOOGLE-EDIT:edit\nX-TOSKAVELIN-ALARM-NOSOUND:1\nLOCATION:Room 4");
    MakeBoxCalendar();
    // Monday 8th (row 1, column 0) to Wednesday 10th.
    EXPECT_EQ(Drag(wxPoint(5, 22), {wxPoint(45, 25)}), EVENT_RESULT_REDRAW_EVERYTHING);
    const std::string series = Stored("weekly");
    EXPECT_EQ(Line(series, "EXDATE"), "EXDATE:20250908T063000Z");   // that occurrence's start
    EXPECT_NE(Line(series, "RRULE"), "");
    EXPECT_NE(Line(series, "DTSTART").find("20250901T093000"), std::string::npos);
    std::string split;
    for (const auto& [uid, component] : m_Store.GetAllComponents())
        if (uid != "weekly")
            split = Stored(uid);
    ASSERT_NE(split, "");
    EXPECT_EQ(Line(split, "RRULE"), "");
    EXPECT_EQ(Line(split, "EXDATE"), "");
    EXPECT_EQ(Line(split, "DTSTART"), "DTSTART;TZID=Europe/Helsinki:20250910T093000");
    EXPECT_EQ(Line(split, "X-TOSKAVELIN-CALDAV-HREF"), "");
    EXPECT_EQ(Line(split, "X-TOSKAVELIN-CALDAV-ETAG"), "");
    EXPECT_EQ(Line(split, "X-TOSKAVELIN-GOOGLE-EDIT"), "");
    EXPECT_EQ(Line(split, "X-TOSKAVELIN-ALARM-NOSOUND"), "X-TOSKAVELIN-ALARM-NOSOUND:1");
    EXPECT_EQ(Line(split, "LOCATION"), "LOCATION:Room 4");
    // The series no longer shows on the 8th; the split-off event shows on the 10th.
    Layout();
    EXPECT_EQ(m_Calendar->GetComponentsForDay(wxDateTime(8, wxDateTime::Sep, 2025)).size(), 0u);
    EXPECT_EQ(m_Calendar->GetComponentsForDay(wxDateTime(10, wxDateTime::Sep, 2025)).size(), 1u);
    EXPECT_EQ(m_Calendar->GetComponentsForDay(wxDateTime(15, wxDateTime::Sep, 2025)).size(), 1u);
}

TEST_F(MonthInteraction, DragsThatEndWhereTheyBeganOrAreCancelledChangeNothing)
{
    AddEvent("UID:meet\nSUMMARY:Meeting\nDTSTART:20250916T093000\nDTEND:20250916T110000");
    MakeBoxCalendar();
    Recorder()->m_Written.clear();
    // Back to the starting day after crossing others.
    EXPECT_EQ(Drag(wxPoint(25, 42), {wxPoint(65, 45), wxPoint(25, 45)}), EVENT_RESULT_REDRAW);
    // Out of the calendar: cancelled, the release changes nothing.
    EXPECT_EQ(Drag(wxPoint(25, 42), {wxPoint(65, 45), wxPoint(300, 45), wxPoint(65, 45)}), EVENT_RESULT_NONE);
    // Escape.
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 25, 42);
    m_Calendar->OnLeftDown(down);
    wxMouseEvent move = Mouse(wxEVT_MOTION, 65, 45);
    m_Calendar->OnMouseMove(move);
    wxKeyEvent escape(wxEVT_KEY_UP);
    escape.m_keyCode = WXK_ESCAPE;
    EXPECT_EQ(m_Calendar->OnKeyUp(escape), EVENT_RESULT_REDRAW);
    EXPECT_FALSE(m_Calendar->IsDragging());
    EXPECT_TRUE(Recorder()->m_Written.empty());
    EXPECT_EQ(m_Context.m_Suppressions, 0);
    // A press below the box's top ten pixels starts no drag.
    wxMouseEvent low = Mouse(wxEVT_LEFT_DOWN, 25, 55);
    EXPECT_EQ(m_Calendar->OnLeftDown(low), EVENT_RESULT_NONE);
    EXPECT_FALSE(m_Calendar->IsDragging());
}

TEST_F(MonthInteraction, NoDragOutsideTheGridOrWithMouseInteractionOff)
{
    AddEvent("UID:meet\nSUMMARY:Meeting\nDTSTART:20250916T093000\nDTEND:20250916T110000");
    m_Windows.m_Config.ScheduleMouseInteraction.Set(wxString(), wxString(), false);
    MakeBoxCalendar();
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 25, 42);
    EXPECT_EQ(m_Calendar->OnLeftDown(down), EVENT_RESULT_NONE);
    EXPECT_FALSE(m_Calendar->IsDragging());
}
} // namespace

namespace
{
TEST_F(MonthInteraction, EventOfAnotherZoneKeepsItsOwnWallClock)
{
    // 09:00 in New York is 16:00 here; dropped two days later it is 09:00 there again.
    AddEvent("UID:ny\nSUMMARY:Call\nDTSTART;TZID=America/New_York:20250916T090000\n"
             "DTEND;TZID=America/New_York:20250916T093000");
    MakeBoxCalendar();
    ASSERT_EQ(m_Calendar->GetScheduleEvents().size(), 1u);
    EXPECT_EQ(Drag(wxPoint(25, 42), {wxPoint(65, 45)}), EVENT_RESULT_REDRAW_EVERYTHING);
    EXPECT_EQ(Line(Stored("ny"), "DTSTART"), "DTSTART;TZID=America/New_York:20250918T090000");
    EXPECT_EQ(Line(Stored("ny"), "DTEND"), "DTEND;TZID=America/New_York:20250918T093000");
    // The calendar already shows the moved event where it was dropped.
    ASSERT_EQ(m_Calendar->GetScheduleEvents().size(), 1u);
    EXPECT_EQ(m_Calendar->GetScheduleEvents()[0]->GetItemRect().x, 60);
}

TEST_F(MonthInteraction, TaskWithOnlyADueDateIsNotMoved)
{
    AddItem("VTODO", "UID:due\nSUMMARY:Report\nDUE:20250916T120000");
    m_Store.SetQuerySettings({true, false, false});
    MakeBoxCalendar();
    ASSERT_EQ(m_Calendar->GetScheduleEvents().size(), 1u);
    Recorder()->m_Written.clear();
    EXPECT_EQ(Drag(wxPoint(25, 42), {wxPoint(65, 45)}), EVENT_RESULT_REDRAW);
    EXPECT_TRUE(Recorder()->m_Written.empty());
    EXPECT_EQ(Line(Stored("due"), "DUE"), "DUE:20250916T120000");
}
} // namespace

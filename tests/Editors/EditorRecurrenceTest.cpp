// The editor's recurrence page in real windows on a local calendar file in Helsinki (clocks
// change on 28 March 2027): each form the page offers is written as a rule that libical's own
// iterator expands to the occurrences the form means and reads back to the same page; the
// monthly forms are offered only on their dates; a rule the page cannot show stays byte for
// byte and the page says so; the exception list and its picker.
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "../support/IcalExpansion.h"
#include "Application/Model/Util.h"
#include "EditorWindowFixture.h"

namespace
{
// Weekday boxes by weekday (0 Sunday).
constexpr int c_WeekdayIds[7] = {1026, 1020, 1021, 1022, 1023, 1024, 1025};

struct PageState
{
    int choice = 0;          // 0 daily .. 3 yearly
    int interval = 1;
    int weekdays = 0;        // bit n: weekday n (0 Sunday); the start's weekday is always on
    int form = 0;            // monthly form
    int count = 0;           // > 0: ends after that many times
    const char* until = nullptr;   // ends on that date (YYYY-MM-DD)
};

class EditorRecurrenceTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        // New items of the calendar are written on Helsinki's clock.
        OpenWith("Home", {"UID:anchor\r\nSUMMARY:Anchor\r\nDTSTAMP:20270101T080000Z\r\nDTSTART;VALUE=DATE:20270101\r\n"})
            ->SetTimeZone("Europe/Helsinki");
        ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("anchor") != nullptr; }));
    }

    static CDialogComponent* Edit(const wxString& uid)
    {
        return CControlWindow::OpenEventDialog(uid, nullptr, false, wxString());
    }
    // A new event's editor at a local date and time ("YYYY-MM-DD HH:MM", or a date: all day).
    static CDialogComponent* NewAt(const std::string& when)
    {
        wxDateTime start;
        const bool allDay = when.size() == 10;
        EXPECT_TRUE(allDay ? start.ParseISODate(when) : start.ParseFormat(when, "%Y-%m-%d %H:%M")) << when;
        CDialogComponent* editor = CControlWindow::OpenEventDialog(wxString(), &start, allDay, "Vevavo4::Month");
        if (editor && allDay)
        {
            Field<wxCheckBox>(editor, 1007)->SetValue(true);
            Command(editor, wxEVT_CHECKBOX, 1007, 1);
        }
        return editor;
    }
    // Sets the page as the user would, each change through the window's own handlers.
    static void SetPage(CDialogComponent* editor, const PageState& page)
    {
        Ctrl<wxCheckBox>(editor, 1017)->SetValue(true);
        Command(editor, wxEVT_CHECKBOX, 1017, 1);
        Ctrl<wxSpinCtrl>(editor, 1018)->SetValue(page.interval);
        Ctrl<wxComboBox>(editor, 1019)->SetSelection(page.choice);
        Command(editor, wxEVT_COMBOBOX, 1019);
        for (int day = 0; day < 7; ++day)
            if (page.weekdays & (1 << day))
                Ctrl<wxCheckBox>(editor, c_WeekdayIds[day])->SetValue(true);
        Ctrl<wxRadioButton>(editor, 1027 + page.form)->SetValue(true);
        if (page.count > 0)
        {
            Ctrl<wxRadioButton>(editor, 1034)->SetValue(true);
            Ctrl<wxSpinCtrl>(editor, 1035)->SetValue(page.count);
        }
        else if (page.until)
        {
            Ctrl<wxRadioButton>(editor, 1036)->SetValue(true);
            wxDateTime until;
            until.ParseISODate(page.until);
            Ctrl<wxDatePickerCtrl>(editor, 1037)->SetValue(until);
        }
        Command(editor, wxEVT_RADIOBUTTON, 1033);
    }
    // The page as it stands, in the terms of PageState (weekdays only for a weekly rule).
    static PageState ReadPage(CDialogComponent* editor)
    {
        PageState page;
        page.choice = Ctrl<wxComboBox>(editor, 1019)->GetSelection();
        page.interval = Ctrl<wxSpinCtrl>(editor, 1018)->GetValue();
        for (int day = 0; day < 7 && page.choice == 1; ++day)
            if (Ctrl<wxCheckBox>(editor, c_WeekdayIds[day])->IsChecked())
                page.weekdays |= 1 << day;
        for (int form = 0; form < 6; ++form)
            if (Ctrl<wxRadioButton>(editor, 1027 + form)->GetValue())
                page.form = form;
        if (Ctrl<wxRadioButton>(editor, 1034)->GetValue())
            page.count = Ctrl<wxSpinCtrl>(editor, 1035)->GetValue();
        return page;
    }
    // Waits until the calendar file holds the item with that summary.
    bool WaitForSummary(const wxString& calendar, const wxString& uid, const std::string& summary)
    {
        return WaitFor([&] {
            icalcomponent* event = EventIn(calendar, uid);
            const char* text = event ? icalcomponent_get_summary(event) : nullptr;
            const bool saved = text && summary == text;
            if (event)
                icalcomponent_free(event);
            return saved;
        });
    }
    static wxString RecurrenceNote(wxWindow* editor)
    {
        auto* text = Ctrl<wxStaticText>(editor, 1069);
        return text && text->GetParent()->IsShown() ? text->GetLabel() : wxString();
    }
    // Saves the editor with OK; the UID it was saved under.
    std::string Save(CDialogComponent* editor)
    {
        Press(editor, 5100);
        const std::string uid = editor->GetID().ToStdString();
        PumpEvents(10);
        EXPECT_TRUE(WaitFor([&] { return Holds("Home", "UID:" + uid); })) << uid;
        EXPECT_TRUE(WaitFor([&] { return m_Store->GetComponent(uid) != nullptr; })) << uid;
        return uid;
    }
    // The starts of the item's occurrences in 2027 and 2028 by libical's iterator, on the local
    // clock ("YYYY-MM-DD HH:MM"), from the calendar file with its time zones.
    std::vector<std::string> Occurrences(const std::string& uid, const wxString& calendar = "Home")
    {
        icalcomponent* root = icalparser_parse_string(FileOf(calendar).c_str());
        EXPECT_NE(root, nullptr);
        std::vector<std::string> starts;
        if (!root)
            return starts;
        const long long from = wxDateTime(1, wxDateTime::Jan, 2027).GetValue().GetValue();
        const long long to = wxDateTime(1, wxDateTime::Jan, 2029).GetValue().GetValue();
        for (const ExpectedOccurrence& occurrence : CIcalExpansion::Expand(root, from, to))
            if (occurrence.uid == uid)
                starts.push_back(wxDateTime(wxLongLong(occurrence.start)).Format("%Y-%m-%d %H:%M").ToStdString());
        icalcomponent_free(root);
        std::sort(starts.begin(), starts.end());
        return starts;
    }
};
}   // namespace

// Each form: the page's rule as written, what libical makes of it across the clock change, and
// the same page when the saved event is opened again, whose rule is then the same text. The
// written rule does not depend on the first weekday but for a weekly rule of several days
// every second week or more, whose weeks begin on that day.
TEST_F(EditorRecurrenceTest, EachFormIsWrittenExpandedAndReadBack)
{
    const struct
    {
        const char* start;
        PageState page;
        std::vector<const char*> exceptions;
        const char* rule;          // weeks from Monday
        const char* ruleSunday;    // weeks from Sunday; null: the same
        std::vector<const char*> occurrences;
        std::vector<const char*> occurrencesSunday;   // empty: the same
    } cases[] = {
        {"2027-03-25 10:00", {0, 2, 0, 0, 4}, {}, "FREQ=DAILY;COUNT=4;INTERVAL=2", nullptr,
         {"2027-03-25 10:00", "2027-03-27 10:00", "2027-03-29 10:00", "2027-03-31 10:00"}, {}},
        {"2027-03-26 23:30", {0, 1, 0, 0, 0, "2027-03-29"}, {}, "FREQ=DAILY;UNTIL=20270329T205959Z", nullptr,
         {"2027-03-26 23:30", "2027-03-27 23:30", "2027-03-28 23:30", "2027-03-29 23:30"}, {}},
        {"2027-03-27", {0, 1, 0, 0, 0, "2027-03-30"}, {}, "FREQ=DAILY;UNTIL=20270330", nullptr,
         {"2027-03-27 00:00", "2027-03-28 00:00", "2027-03-29 00:00", "2027-03-30 00:00"}, {}},
        {"2027-03-22 10:00", {1, 1, 1 << 3, 0, 0, "2027-04-05"}, {"2027-03-29"}, "FREQ=WEEKLY;UNTIL=20270405T205959Z;BYDAY=MO,WE",
         nullptr, {"2027-03-22 10:00", "2027-03-24 10:00", "2027-03-31 10:00", "2027-04-05 10:00"}, {}},
        {"2027-03-23 10:00", {1, 2, 1 << 0, 0, 4}, {}, "FREQ=WEEKLY;COUNT=4;INTERVAL=2;BYDAY=TU,SU",
         "FREQ=WEEKLY;COUNT=4;INTERVAL=2;BYDAY=SU,TU;WKST=SU",
         {"2027-03-23 10:00", "2027-03-28 10:00", "2027-04-06 10:00", "2027-04-11 10:00"},
         {"2027-03-23 10:00", "2027-04-04 10:00", "2027-04-06 10:00", "2027-04-18 10:00"}},
        {"2027-01-31 10:00", {2, 1, 0, 0, 3}, {}, "FREQ=MONTHLY;COUNT=3", nullptr,
         {"2027-01-31 10:00", "2027-03-31 10:00", "2027-05-31 10:00"}, {}},
        {"2027-03-15 10:00", {2, 1, 0, 1, 3}, {}, "FREQ=MONTHLY;COUNT=3;BYDAY=3MO", nullptr,
         {"2027-03-15 10:00", "2027-04-19 10:00", "2027-05-17 10:00"}, {}},
        {"2027-03-31 10:00", {2, 1, 0, 2, 3}, {}, "FREQ=MONTHLY;COUNT=3;BYDAY=-1WE", nullptr,
         {"2027-03-31 10:00", "2027-04-28 10:00", "2027-05-26 10:00"}, {}},
        {"2027-02-01 10:00", {2, 1, 0, 3, 3}, {}, "FREQ=MONTHLY;COUNT=3;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", nullptr,
         {"2027-02-01 10:00", "2027-03-01 10:00", "2027-04-01 10:00"}, {}},
        {"2027-04-30 10:00", {2, 1, 0, 4, 3}, {}, "FREQ=MONTHLY;COUNT=3;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", nullptr,
         {"2027-04-30 10:00", "2027-05-31 10:00", "2027-06-30 10:00"}, {}},
        {"2027-02-28 10:00", {2, 1, 0, 5, 3}, {}, "FREQ=MONTHLY;COUNT=3;BYMONTHDAY=-1", nullptr,
         {"2027-02-28 10:00", "2027-03-31 10:00", "2027-04-30 10:00"}, {}},
        {"2027-03-15", {3, 1, 0, 0, 2}, {"2028-03-15"}, "FREQ=YEARLY;COUNT=2;BYMONTHDAY=15;BYMONTH=3", nullptr,
         {"2027-03-15 00:00"}, {}},
    };
    for (const int firstWeekday : {1, 0})
    {
        m_Config->FirstWeekday.Set(wxString(), wxString(), firstWeekday);
        for (const auto& c : cases)
        {
            const std::string label = std::string(c.start) + (firstWeekday == 0 ? " weeks from Sunday" : "");
            CDialogComponent* editor = NewAt(c.start);
            ASSERT_NE(editor, nullptr) << label;
            SetPage(editor, c.page);
            for (const char* day : c.exceptions)
            {
                wxDateTime date;
                date.ParseISODate(day);
                Ctrl<wxDatePickerCtrl>(editor, 1039)->SetValue(date);
                Press(editor, 1040);
            }
            const PageState set = ReadPage(editor);
            const std::string uid = Save(editor);
            icalcomponent* event = EventIn("Home", uid);
            ASSERT_NE(event, nullptr) << label;
            const char* rule = firstWeekday == 0 && c.ruleSunday ? c.ruleSunday : c.rule;
            EXPECT_EQ(PropertyLines(event, ICAL_RRULE_PROPERTY), std::string("RRULE:") + rule + "\r\n") << label;
            const std::string exdates = PropertyLines(event, ICAL_EXDATE_PROPERTY);
            EXPECT_EQ(std::count(exdates.begin(), exdates.end(), '\n'), static_cast<long>(c.exceptions.size()))
                << label << exdates;
            // A timed series' exceptions are UTC times, an all-day one's dates.
            if (!c.exceptions.empty())
            {
                EXPECT_EQ(exdates.find(std::string(c.start).size() == 10 ? "VALUE=DATE:" : "Z\r\n") != std::string::npos,
                          true)
                    << label << exdates;
            }
            icalcomponent_free(event);
            const auto& wanted = firstWeekday == 0 && !c.occurrencesSunday.empty() ? c.occurrencesSunday : c.occurrences;
            EXPECT_EQ(Occurrences(uid), std::vector<std::string>(wanted.begin(), wanted.end())) << label;

            CDialogComponent* reopened = Edit(uid);
            ASSERT_NE(reopened, nullptr) << label;
            EXPECT_TRUE(Ctrl<wxCheckBox>(reopened, 1017)->IsChecked()) << label;
            const PageState read = ReadPage(reopened);
            EXPECT_EQ(read.choice, set.choice) << label;
            EXPECT_EQ(read.interval, set.interval) << label;
            EXPECT_EQ(read.weekdays, set.weekdays) << label;
            EXPECT_EQ(read.form, set.form) << label;
            EXPECT_EQ(read.count, set.count) << label;
            if (c.page.until)
            {
                EXPECT_EQ(Ctrl<wxDatePickerCtrl>(reopened, 1037)->GetValue().FormatISODate(), c.page.until) << label;
            }
            EXPECT_EQ(Ctrl<wxListBox>(reopened, 1038)->GetCount(), c.exceptions.size()) << label;
            EXPECT_EQ(RecurrenceNote(reopened), "") << label;
            // Built again after a change of the interval and back, the rule is the same text.
            Ctrl<wxSpinCtrl>(reopened, 1018)->SetValue(set.interval + 1);
            icalcomponent* changed = reopened->CreateComponent(ICAL_VEVENT_COMPONENT, reopened->FindCalendarTimezone());
            EXPECT_NE(PropertyLines(changed, ICAL_RRULE_PROPERTY), std::string("RRULE:") + rule + "\r\n") << label;
            icalcomponent_free(changed);
            Ctrl<wxSpinCtrl>(reopened, 1018)->SetValue(set.interval);
            icalcomponent* again = reopened->CreateComponent(ICAL_VEVENT_COMPONENT, reopened->FindCalendarTimezone());
            EXPECT_EQ(PropertyLines(again, ICAL_RRULE_PROPERTY), std::string("RRULE:") + rule + "\r\n") << label;
            icalcomponent_free(again);
            reopened->Destroy();
            PumpEvents(5);
        }
    }
}

// A monthly form is offered only on the dates it fits; the weekend setting moves the first and
// last working day, and the first working day is still written as Monday to Friday.
TEST_F(EditorRecurrenceTest, MonthlyFormsAreOfferedOnlyOnTheirDates)
{
    const struct
    {
        const char* date;
        int weekend;   // weekday bits
        int offered;   // bit n: form n
        const char* ordinalLabel;
    } cases[] = {
        {"2027-03-31", 65, 0b110111, "On the fifth Wednesday of the month"},   // a Wednesday
        {"2027-10-31", 65, 0b100111, "On the fifth Sunday of the month"},      // a Sunday
        {"2027-02-28", 65, 0b100111, "On the fourth Sunday of the month"},     // not a leap year
        {"2028-02-28", 65, 0b000111, "On the fourth Monday of the month"},     // a leap year
        {"2028-02-29", 65, 0b110111, "On the fifth Tuesday of the month"},
        {"2027-05-03", 65, 0b001011, "On the first Monday of the month"},      // after Saturday 1, Sunday 2
        {"2027-06-01", 65, 0b001011, "On the first Tuesday of the month"},
        {"2027-11-02", 65, 0b000011, "On the first Tuesday of the month"},     // after Monday 1
        {"2027-08-01", 96, 0b001011, "On the first Sunday of the month"},      // weekend Friday and Saturday
        {"2027-04-29", 65, 0b000111, "On the fifth Thursday of the month"},
        {"2027-04-30", 65, 0b110111, "On the fifth Friday of the month"},
        {"2027-07-30", 65, 0b010111, "On the fifth Friday of the month"},      // before Saturday 31
    };
    const int weekendBefore = CUtil::GetDateTextSettings().weekendDays;
    for (const auto& c : cases)
    {
        CUtil::GetDateTextSettings().weekendDays = c.weekend;
        CDialogComponent* editor = NewAt(c.date);
        ASSERT_NE(editor, nullptr) << c.date;
        SetPage(editor, {2, 1, 0, 0, 1});
        int offered = 0;
        for (int form = 0; form < 6; ++form)
            if (Ctrl<wxRadioButton>(editor, 1027 + form)->IsShown())
                offered |= 1 << form;
        EXPECT_EQ(offered, c.offered) << c.date;
        EXPECT_EQ(Ctrl<wxRadioButton>(editor, 1028)->GetLabel(), c.ordinalLabel) << c.date;
        if (c.offered == 0b110111)
        {
            Press(editor, CDialogComponent::ID_PAGE_RECURRENCE);
            SaveShot(editor, wxString("recurrence-") + c.date);
        }
        if (c.offered & (1 << 3))
        {
            Ctrl<wxRadioButton>(editor, 1030)->SetValue(true);
            icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, editor->FindCalendarTimezone());
            EXPECT_EQ(PropertyLines(built, ICAL_RRULE_PROPERTY), "RRULE:FREQ=MONTHLY;COUNT=1;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1\r\n")
                << c.date;
            icalcomponent_free(built);
        }
        editor->Destroy();
        PumpEvents(5);
    }
    CUtil::GetDateTextSettings().weekendDays = weekendBefore;
}

// A rule the page cannot show stays as it was, byte for byte, with its exceptions, after the
// event is edited and saved; the page is disabled and says why. A rule it can show that the
// user leaves alone is not rewritten either. Unticking Repeat still removes the rule.
TEST_F(EditorRecurrenceTest, RulesThePageCannotShowAreKept)
{
    const struct
    {
        const char* start;
        const char* rules;   // RRULE lines
        bool kept;
    } cases[] = {
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=HOURLY;COUNT=10;INTERVAL=6\r\n", true},
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=WEEKLY;BYDAY=TU\r\n", true},   // a Monday
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=MONTHLY;BYDAY=2TU\r\n", true},
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=YEARLY;BYMONTH=3,6\r\n", true},
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=DAILY;BYHOUR=10,16\r\n", true},
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=DAILY;COUNT=3\r\nRRULE:FREQ=WEEKLY\r\n", true},
        // Ends before the occurrence of its last date: the page's until date would add one.
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=DAILY;UNTIL=20270325T060000Z\r\n", true},
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=WEEKLY;UNTIL=20270405T070000Z;BYDAY=MO\r\n", false},
        {"DTSTART;TZID=Europe/Helsinki:20270322T100000", "RRULE:FREQ=MONTHLY;BYMONTHDAY=22\r\n", false},
        {"DTSTART;VALUE=DATE:20270322", "RRULE:FREQ=YEARLY\r\n", false},
    };
    const std::string exdate = "EXDATE;TZID=Europe/Helsinki:20270329T100000\r\n";
    std::vector<std::string> events;
    for (size_t i = 0; i < std::size(cases); ++i)
        events.push_back("UID:r" + std::to_string(i) + "\r\nSUMMARY:Series\r\nDTSTAMP:20270101T080000Z\r\n" +
                         cases[i].start + "\r\n" + cases[i].rules + exdate);
    OpenWith("Home", events);
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("r9") != nullptr; }));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const wxString uid = wxString::Format("r%zu", i);
        CDialogComponent* editor = Edit(uid);
        ASSERT_NE(editor, nullptr) << c.rules;
        EXPECT_TRUE(Ctrl<wxCheckBox>(editor, 1017)->IsChecked()) << c.rules;
        EXPECT_TRUE(Ctrl<wxCheckBox>(editor, 1017)->IsEnabled()) << c.rules;
        EXPECT_EQ(Ctrl<wxComboBox>(editor, 1019)->IsEnabled(), !c.kept) << c.rules;
        EXPECT_EQ(RecurrenceNote(editor).empty(), !c.kept) << c.rules << RecurrenceNote(editor);
        EXPECT_EQ(Ctrl<wxListBox>(editor, 1038)->GetCount(), 1u) << c.rules;
        Field<wxTextCtrl>(editor, 1000)->SetValue("Edited");
        Press(editor, 5100);
        PumpEvents(10);
        ASSERT_TRUE(WaitForSummary("Home", uid, "Edited")) << c.rules;
        icalcomponent* event = EventIn("Home", uid);
        EXPECT_EQ(PropertyLines(event, ICAL_RRULE_PROPERTY), c.rules);
        EXPECT_EQ(PropertyLines(event, ICAL_EXDATE_PROPERTY), exdate) << c.rules;
        icalcomponent_free(event);
    }
    // A kept rule stays when the series moves to another day.
    CDialogComponent* moved = Edit("r2");
    ASSERT_NE(moved, nullptr);
    auto* start = Field<wxDatePickerCtrl>(moved, 1003);
    start->SetValue(wxDateTime(23, wxDateTime::Mar, 2027));
    wxDateEvent changed(start, start->GetValue(), wxEVT_DATE_CHANGED);
    moved->GetEventHandler()->ProcessEvent(changed);
    icalcomponent* movedItem = moved->CreateComponent(ICAL_VEVENT_COMPONENT, moved->FindCalendarTimezone());
    EXPECT_EQ(PropertyLines(movedItem, ICAL_RRULE_PROPERTY), cases[2].rules);
    icalcomponent_free(movedItem);
    Press(moved, CDialogComponent::ID_PAGE_RECURRENCE);
    SaveShot(moved, "recurrence-kept");

    // The user stops the series: the rule and its exceptions go.
    CDialogComponent* editor = Edit("r0");
    ASSERT_NE(editor, nullptr);
    Ctrl<wxCheckBox>(editor, 1017)->SetValue(false);
    Command(editor, wxEVT_CHECKBOX, 1017, 0);
    icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, editor->FindCalendarTimezone());
    EXPECT_EQ(PropertyLines(built, ICAL_RRULE_PROPERTY) + PropertyLines(built, ICAL_EXDATE_PROPERTY), "");
    icalcomponent_free(built);
}

// A timed event written without a zone is in UTC: Monday 01:00 at UTC+2 is written as Sunday
// and read back as Monday.
TEST_F(EditorRecurrenceTest, WeekdaysOfAUtcSeriesAreUtcWeekdays)
{
    CDialogComponent* editor = NewAt("2027-03-22 01:00");
    ASSERT_NE(editor, nullptr);
    SetPage(editor, {1, 1, 0, 0, 3});
    icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, nullptr);
    EXPECT_EQ(PropertyLines(built, ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=SU\r\n");
    EXPECT_EQ(PropertyLines(built, ICAL_DTSTART_PROPERTY), "DTSTART:20270321T230000Z\r\n");
    std::string lines;
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_RRULE_PROPERTY})
        lines += PropertyLines(built, kind);
    icalcomponent_free(built);
    editor->Destroy();
    OpenWith("Utc", {"UID:utc\r\nSUMMARY:Early\r\nDTSTAMP:20270101T080000Z\r\n" + lines});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("utc") != nullptr; }));
    CDialogComponent* reopened = Edit("utc");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ReadPage(reopened).weekdays, 1 << 1);
    EXPECT_EQ(RecurrenceNote(reopened), "");
}

// In a calendar without a time zone setting a new series is written on the computer's zone,
// with that zone's definition, so a weekly 10:00 meeting stays at 10:00 after the clocks
// change on 28 March; a series read in UTC is written in UTC again.
TEST_F(EditorRecurrenceTest, SeriesOfACalendarWithoutZoneKeepTheirClock)
{
    m_Store->FindHandler("Home")->SetTimeZone(wxString());
    CDialogComponent* editor = NewAt("2027-03-22 10:00");
    ASSERT_NE(editor, nullptr);
    SetPage(editor, {1, 1, 0, 0, 3});
    const std::string uid = Save(editor);
    EXPECT_EQ(Occurrences(uid), (std::vector<std::string>{"2027-03-22 10:00", "2027-03-29 10:00", "2027-04-05 10:00"}));
    icalcomponent* event = EventIn("Home", uid);
    ASSERT_NE(event, nullptr);
    const std::string start = PropertyLines(event, ICAL_DTSTART_PROPERTY);
    icalcomponent_free(event);
    const std::string tzid = "/freeassociation.sourceforge.net/Europe/Helsinki";
    EXPECT_EQ(start, "DTSTART;TZID=" + tzid + ":\r\n 20270322T100000\r\n");
    EXPECT_TRUE(Holds("Home", "BEGIN:VTIMEZONE\r\nTZID:" + tzid)) << FileOf("Home");

    OpenWith("Utc", {"UID:utc\r\nSUMMARY:Early\r\nDTSTAMP:20270101T080000Z\r\nDTSTART:20270322T080000Z\r\n"
                     "RRULE:FREQ=WEEKLY;COUNT=3\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("utc") != nullptr; }));
    CDialogComponent* read = Edit("utc");
    ASSERT_NE(read, nullptr);
    icalcomponent* again = read->CreateComponent(ICAL_VEVENT_COMPONENT, read->FindCalendarTimezone());
    EXPECT_EQ(PropertyLines(again, ICAL_DTSTART_PROPERTY), "DTSTART:20270322T080000Z\r\n");
    icalcomponent_free(again);
}

// The exception picker moves on to the next occurrence after an added date (a week for a weekly
// rule), stays where the rule has none; a date is listed once; the page's controls mark the
// editor changed; an unticked Repeat writes neither rule nor exceptions.
TEST_F(EditorRecurrenceTest, ExceptionsAndTheirPicker)
{
    CDialogComponent* editor = NewAt("2027-03-22 10:00");
    ASSERT_NE(editor, nullptr);
    SetPage(editor, {1, 1, 0, 0, 0});
    auto* picker = Ctrl<wxDatePickerCtrl>(editor, 1039);
    EXPECT_EQ(picker->GetValue().FormatISODate(), "2027-03-22") << "a new series' picker starts at its start";
    const auto add = [&](const char* day) {
        wxDateTime date;
        date.ParseISODate(day);
        picker->SetValue(date);
        Press(editor, 1040);
        return picker->GetValue().FormatISODate();
    };
    EXPECT_EQ(add("2027-03-29"), "2027-04-05");
    EXPECT_EQ(add("2027-03-29"), "2027-04-05");
    EXPECT_EQ(Ctrl<wxListBox>(editor, 1038)->GetCount(), 1u);
    Ctrl<wxRadioButton>(editor, 1034)->SetValue(true);
    Ctrl<wxSpinCtrl>(editor, 1035)->SetValue(1);
    EXPECT_EQ(add("2027-04-12"), "2027-04-12");
    EXPECT_EQ(Ctrl<wxListBox>(editor, 1038)->GetCount(), 2u);

    Ctrl<wxListBox>(editor, 1038)->SetSelection(0);
    Press(editor, 1041);
    EXPECT_EQ(Ctrl<wxListBox>(editor, 1038)->GetCount(), 1u);

    Ctrl<wxCheckBox>(editor, 1017)->SetValue(false);
    icalcomponent* built = editor->CreateComponent(ICAL_VEVENT_COMPONENT, editor->FindCalendarTimezone());
    EXPECT_EQ(PropertyLines(built, ICAL_RRULE_PROPERTY) + PropertyLines(built, ICAL_EXDATE_PROPERTY), "");
    icalcomponent_free(built);

    CDialogComponent* other = NewAt("2027-03-22 10:00");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsModified());
    Command(other, wxEVT_TEXT, 1018);
    EXPECT_TRUE(other->IsModified());
}

// A series in a calendar with a zone keeps its days when it is edited. Read in UTC, floating or
// as dates, its times and rule stay in their form while the user leaves them (and its
// exceptions) as they were; a UTC series whose rule stays keeps UTC times when only its end or
// its exceptions change; a changed start is written on the calendar's clock with the days the
// page shows on that clock.
TEST_F(EditorRecurrenceTest, SeriesKeepTheirDaysInACalendarWithAZone)
{
    const std::string weekly = "RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=MO\r\n";
    const std::string utc = "DTSTART:20270322T230000Z\r\nDTEND:20270323T000000Z\r\n";
    const auto setTime = [](CDialogComponent* editor, int id, int hour) {
        auto* box = Field<wxComboBox>(editor, id);
        CDialogComponent::SetTimeToControl(box, wxDateTime(23, wxDateTime::Mar, 2027, hour, 0));
        Command(editor, wxEVT_COMBOBOX, box->GetId());
    };
    const struct
    {
        const char* label;
        std::string times;
        std::function<void(CDialogComponent*)> edit;   // besides the summary
        const char* start;                             // the DTSTART line written; null: not checked
        std::vector<const char*> occurrences;
    } cases[] = {
        {"utc, summary only", utc, nullptr, "DTSTART:20270322T230000Z\r\n",
         {"2027-03-23 01:00", "2027-03-30 02:00", "2027-04-06 02:00"}},
        {"utc, end time", utc, [&](CDialogComponent* e) { setTime(e, 1006, 3); }, "DTSTART:20270322T230000Z\r\n",
         {"2027-03-23 01:00", "2027-03-30 02:00", "2027-04-06 02:00"}},
        {"utc, an exception", utc,
         [](CDialogComponent* e) {
             Ctrl<wxDatePickerCtrl>(e, 1039)->SetValue(wxDateTime(30, wxDateTime::Mar, 2027));
             Press(e, 1040);
         },
         "DTSTART:20270322T230000Z\r\n", {"2027-03-23 01:00", "2027-04-06 02:00"}},
        {"utc, start time", utc, [&](CDialogComponent* e) { setTime(e, 1004, 2); }, nullptr,
         {"2027-03-23 02:00", "2027-03-30 02:00", "2027-04-06 02:00"}},
        {"floating", "DTSTART:20270322T230000\r\nDTEND:20270323T000000\r\n", nullptr, "DTSTART:20270322T230000\r\n",
         {"2027-03-22 23:00", "2027-03-29 23:00", "2027-04-05 23:00"}},
        {"all day", "DTSTART;VALUE=DATE:20270322\r\nDTEND;VALUE=DATE:20270323\r\n", nullptr,
         "DTSTART;VALUE=DATE:20270322\r\n", {"2027-03-22 00:00", "2027-03-29 00:00", "2027-04-05 00:00"}},
    };
    std::vector<std::string> events;
    for (size_t i = 0; i < std::size(cases); ++i)
        events.push_back("UID:z" + std::to_string(i) + "\r\nSUMMARY:Series\r\nDTSTAMP:20270101T080000Z\r\n" +
                         cases[i].times + weekly);
    OpenWith("Zoned", events)->SetTimeZone("Europe/Helsinki");
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent(wxString::Format("z%zu", std::size(cases) - 1)) != nullptr; }));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const std::string uid = "z" + std::to_string(i);
        CDialogComponent* editor = Edit(uid);
        ASSERT_NE(editor, nullptr) << c.label;
        Field<wxTextCtrl>(editor, 1000)->SetValue("Edited");
        if (c.edit)
            c.edit(editor);
        Press(editor, 5100);
        ASSERT_TRUE(WaitForSummary("Zoned", uid, "Edited")) << c.label;
        EXPECT_EQ(Occurrences(uid, "Zoned"), std::vector<std::string>(c.occurrences.begin(), c.occurrences.end()))
            << c.label << "\n" << FileOf("Zoned");
        if (c.start)
        {
            icalcomponent* event = EventIn("Zoned", uid);
            EXPECT_EQ(PropertyLines(event, ICAL_DTSTART_PROPERTY), c.start) << c.label;
            icalcomponent_free(event);
        }
    }
}

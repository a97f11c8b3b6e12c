// The editor's date and time fields in a real window: the time lists, typed and chosen times,
// a zone with daylight saving, and start and end kept consistent while the user edits.
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Application/Control/AppContext.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "TestClock.h"
#include "EditorTestSupport.h"
#include "TestMain.h"

namespace
{
// The editor's fields on a plain panel; the test reaches the members.
class CDateFields : public CDialogComponent
{
public:
    // Both time lists are filled here, so the configured span and the clock are read at
    // construction; a test has to set them before it creates the object. The panel, as parent,
    // owns the controls.
    explicit CDateFields(wxWindow* parent)
    {
        m_StartDate = new wxDatePickerCtrl(parent, 1003);
        m_StartTime = new wxComboBox(parent, 1004);
        m_EndDate = new wxDatePickerCtrl(parent, 1005);
        m_EndTime = new wxComboBox(parent, 1006);
        m_AllDayEvent = new wxCheckBox(parent, 1007, "All day");
        m_LinkDates = new wxButton(parent, 1079, "Link");
        FillTimeList(m_StartTime);
        FillTimeList(m_EndTime);
    }
    // Fills the fields as the editor does when it opens an item.
    void Show(const wxDateTime& start, const wxDateTime& end, bool linked)
    {
        SetStart(start);
        SetEnd(end);
        // The stored times are read back from the controls, not copied from the arguments, so the
        // handlers start from exactly what the fields hold. End goes through GetEnd(false), which
        // drops the time of day while the all-day box is ticked.
        m_StartDT = GetStart();
        m_EndDT = GetEnd(false);
        m_DatesLinked = linked;
        // Cleared last, so a flag found later comes from the edit under test and not from filling
        // the fields.
        m_Modified = 0;
    }
    void Type(wxComboBox* box, const wxString& text)
    {
        // The constructor leaves a list entry selected, so the selection is dropped before the
        // text goes in; the box then holds text that belongs to no entry. ChangeValue sends no
        // text event, so no handler runs until the test calls one.
        box->SetSelection(wxNOT_FOUND);
        box->ChangeValue(text);
    }
    using CDialogComponent::m_AllDayEvent;
    using CDialogComponent::m_DatesLinked;
    using CDialogComponent::m_EndDT;
    using CDialogComponent::m_EndDate;
    using CDialogComponent::m_EndTime;
    using CDialogComponent::m_InvalidDate;
    using CDialogComponent::m_Modified;
    using CDialogComponent::m_StartDT;
    using CDialogComponent::m_StartDate;
    using CDialogComponent::m_StartTime;
};

std::string Show(const wxDateTime& time)
{
    // Formatting an invalid wxDateTime trips a wx assertion, so it is caught first and gets a text
    // of its own that a failed comparison can print. Seconds are dropped.
    return time.IsValid() ? time.Format("%Y-%m-%d %H:%M").ToStdString() : std::string("invalid");
}

// Takes months from 1, while wxDateTime::Month counts from 0: 3 becomes 2, which is Mar. The
// result is local time, so it has to be called while the fixture's zone is in force.
wxDateTime At(int year, int month, int day, int hour, int minute)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}
}

// Helsinki changes to summer time on 28 March 2027 at 3:00 and back on 31 October at 4:00.
class DialogComponentDates : public ::testing::Test
{
protected:
    DialogComponentDates() : m_Zone("Europe/Helsinki")
    {
        CUtil::GetDateTextSettings().timeFormat = "";
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Fields", wxPoint(100, 100), wxSize(400, 300));
        m_Panel = new wxPanel(m_Frame);
    }
    ~DialogComponentDates() override
    {
        // Destroying a top-level window is deferred until the event loop is idle, hence the
        // pumping. It happens in the destructor body, while the zone, clock and settings members
        // still exist. The panel and its controls go with the frame.
        m_Frame->Destroy();
        PumpEvents(20);
        CUtil::GetDateTextSettings().timeFormat = m_TimeFormat;
    }

    // Declared first, so the zone is set before the other members are built and given back after
    // they are gone.
    CScopedTimeZone m_Zone;
    CTestClock m_Clock;
    CEditorSettingsContext m_Context;
    // This initializer runs before the constructor body overwrites the setting, so it holds the
    // earlier format for the destructor to restore.
    wxString m_TimeFormat = CUtil::GetDateTextSettings().timeFormat;
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Panel = nullptr;
};

// The count is 1440 minutes divided by the span, rounded down: a span of 7 gives 205 entries, the
// last being 204 * 7 = 1428 minutes, or 23:48, although 23:55 would still fall within the day.
// Spans of zero or less count as 1 minute, and 90 is cut to 60.
TEST_F(DialogComponentDates, TimeListsFollowTheSpan)
{
    struct Case
    {
        int span;
        unsigned int count;
        const char* second;
        const char* last;
    } cases[] = {
        {30, 48, "0:30", "23:30"}, {45, 32, "0:45", "23:15"}, {0, 1440, "0:01", "23:59"},
        {-5, 1440, "0:01", "23:59"}, {90, 24, "1:00", "23:00"}, {7, 205, "0:07", "23:48"},
    };
    for (const Case& c : cases)
    {
        m_Context.m_Config.TimeSpanInEditor = c.span;
        CDateFields fields(m_Panel);
        ASSERT_EQ(fields.m_StartTime->GetCount(), c.count) << c.span;
        EXPECT_EQ(fields.m_StartTime->GetString(0), "0:00") << c.span;
        EXPECT_EQ(fields.m_StartTime->GetString(1), c.second) << c.span;
        EXPECT_EQ(fields.m_EndTime->GetString(c.count - 1), c.last) << c.span;
    }
}

// The selected index is the minutes of the day divided by 30, rounded down, plus one: 10:15 gives
// 615 / 30 = 20, so 21, which is 10:30. An exact 10:30 moves on to 22. At 23:45 the sum would be
// 48, past the end, so the last entry, 47, is taken.
TEST_F(DialogComponentDates, TimeListsStartAtTheNextStep)
{
    struct Case
    {
        int hour, minute, second;
        int selection;
    } cases[] = {
        {10, 15, 0, 21}, {10, 29, 59, 21}, {10, 30, 0, 22}, {10, 30, 1, 22}, {0, 0, 0, 1}, {23, 45, 0, 47},
    };
    for (const Case& c : cases)
    {
        // The clock has already jumped an hour on this day, so 10:15 lies only 555 minutes after
        // midnight. Counting elapsed time would select 19 instead of 21.
        m_Clock.SetLocal(2027, 3, 28, c.hour, c.minute, c.second);
        CDateFields fields(m_Panel);
        EXPECT_EQ(fields.m_StartTime->GetSelection(), c.selection) << c.hour << ":" << c.minute;
        EXPECT_EQ(fields.m_EndTime->GetSelection(), c.selection) << c.hour << ":" << c.minute;
    }
}

// A time is selected only when it falls exactly on an entry: with a span of 45, 0:45 is entry 1,
// but 1:00 lies between two entries and appears as text alone. For 9:00 on 28 March the entry is
// 540 / 30 = 18; the 8 hours really elapsed would give 16.
TEST_F(DialogComponentDates, ShownTimesSelectTheirEntry)
{
    struct Case
    {
        int span;
        wxDateTime time;
        int selection;     // -1: none, the text shows the time
        const char* text;
    } cases[] = {
        {30, At(2027, 1, 10, 10, 30), 21, "10:30"},
        {30, At(2027, 1, 10, 10, 15), -1, "10:15"},
        {45, At(2027, 1, 10, 0, 45), 1, "0:45"},
        {45, At(2027, 1, 10, 1, 0), -1, "1:00"},
        // On the days the clocks change the entry follows the time of day, not the hours
        // since midnight.
        {30, At(2027, 3, 28, 9, 0), 18, "9:00"},
        {30, At(2027, 10, 31, 16, 30), 33, "16:30"},
    };
    for (const Case& c : cases)
    {
        m_Context.m_Config.TimeSpanInEditor = c.span;
        CDateFields fields(m_Panel);
        CDialogComponent::SetTimeToControl(fields.m_StartTime, c.time);
        EXPECT_EQ(fields.m_StartTime->GetSelection(), c.selection) << Show(c.time);
        EXPECT_EQ(fields.m_StartTime->GetValue(), c.text) << Show(c.time);
    }
}

// Three or four digits are hours followed by two digits of minutes, so "930" is 9:30, while a lone
// "5" is an hour. "2599" is cut to 23:59 and text without a time reads as midnight. Text typed
// over a chosen entry wins: entry 19 is 9:30, yet "11:15" is what gets read.
TEST_F(DialogComponentDates, TypedAndChosenTimesAreRead)
{
    struct Case
    {
        int span;
        wxDateTime day;
        int selection;     // the entry chosen; -1: the text is typed
        const char* text;  // typed, or typed over the chosen entry
        const char* start;
    } cases[] = {
        {30, At(2027, 1, 10, 0, 0), -1, "1730", "2027-01-10 17:30"},
        {30, At(2027, 1, 10, 0, 0), -1, "930", "2027-01-10 09:30"},
        {30, At(2027, 1, 10, 0, 0), -1, "5", "2027-01-10 05:00"},
        {30, At(2027, 1, 10, 0, 0), -1, "5 pm", "2027-01-10 17:00"},
        {30, At(2027, 1, 10, 0, 0), -1, "12 am", "2027-01-10 00:00"},
        {30, At(2027, 1, 10, 0, 0), -1, "12:30 am", "2027-01-10 00:30"},
        {30, At(2027, 1, 10, 0, 0), -1, "2599", "2027-01-10 23:59"},
        {30, At(2027, 1, 10, 0, 0), -1, "lunch", "2027-01-10 00:00"},
        {30, At(2027, 1, 10, 0, 0), 19, "", "2027-01-10 09:30"},
        {30, At(2027, 1, 10, 0, 0), 19, "11:15", "2027-01-10 11:15"},
        {45, At(2027, 1, 10, 0, 0), 1, "", "2027-01-10 00:45"},
        {30, At(2027, 3, 28, 0, 0), 18, "", "2027-03-28 09:00"},
        {30, At(2027, 3, 28, 0, 0), -1, "1430", "2027-03-28 14:30"},
        {30, At(2027, 10, 31, 0, 0), 33, "", "2027-10-31 16:30"},
        {30, At(2027, 10, 31, 0, 0), -1, "11 p.m.", "2027-10-31 23:00"},
    };
    for (const Case& c : cases)
    {
        m_Context.m_Config.TimeSpanInEditor = c.span;
        CDateFields fields(m_Panel);
        CDialogComponent::SetDateValue(fields.m_StartDate, c.day);
        if (c.selection >= 0)
        {
            fields.m_StartTime->SetSelection(c.selection);
            // Empty text in a case means the chosen entry is left as it is.
            if (*c.text != '\0')
                fields.m_StartTime->ChangeValue(c.text);
        }
        else
            fields.Type(fields.m_StartTime, c.text);
        EXPECT_EQ(Show(fields.GetStart()), c.start) << c.text << " / " << c.selection;
    }
}

TEST_F(DialogComponentDates, AllDayReadsDatesAlone)
{
    CDateFields fields(m_Panel);
    fields.Show(At(2027, 5, 4, 10, 0), At(2027, 5, 6, 11, 30), false);
    fields.m_AllDayEvent->SetValue(true);
    // Ticking the box from code sends no event, so the difference comes from GetStart and GetEnd
    // looking at the box themselves. GetEnd(true) still reads the end's time box.
    EXPECT_EQ(Show(fields.GetStart()), "2027-05-04 00:00");
    EXPECT_EQ(Show(fields.GetEnd(false)), "2027-05-06 00:00");
    EXPECT_EQ(Show(fields.GetEnd(true)), "2027-05-06 11:30");
    // Ticked, SetStart leaves the time box alone.
    fields.SetStart(At(2027, 5, 8, 15, 0));
    EXPECT_EQ(Show(CDialogComponent::GetDateValue(fields.m_StartDate)), "2027-05-08 00:00");
    EXPECT_EQ(fields.m_StartTime->GetValue(), "10:00");
    wxCommandEvent tick;
    // The handler reads the start again into m_StartDT, now at midnight because the box is ticked,
    // and leaves the modified flags alone.
    fields.OnAllDay(tick);
    EXPECT_EQ(Show(fields.m_StartDT), "2027-05-08 00:00");
    EXPECT_EQ(fields.m_Modified, 0);
}

TEST_F(DialogComponentDates, MissingControlsReadInvalidAndIgnoreWrites)
{
    EXPECT_FALSE(CDialogComponent::GetDateValue(nullptr).IsValid());
    CDialogComponent::SetDateValue(nullptr, At(2027, 1, 1, 0, 0));
    CDateFields fields(m_Panel);
    fields.Show(At(2027, 5, 4, 10, 0), At(2027, 5, 4, 11, 0), false);
    // An invalid date is ignored, so the picker keeps 4 May and the start still reads as before.
    CDialogComponent::SetDateValue(fields.m_StartDate, wxDateTime());
    EXPECT_EQ(Show(fields.GetStart()), "2027-05-04 10:00");
}

// Linked, a moved start takes the end along and keeps the hour between them: 10:00 to 14:00 moves
// 11:00 to 15:00. An end moved before the start pulls the start to the same moment, leaving no
// length. Unlinked, the other side stays put and m_InvalidDate reports an end before the start.
TEST_F(DialogComponentDates, EditsKeepStartAndEndConsistent)
{
    enum Edit { START_TIME, START_DATE, END_DATE, END_TIME, LEAVE_START };
    struct Case
    {
        const char* what;
        bool linked;
        Edit edit;
        wxDateTime value;     // the new date or time; invalid: nothing typed
        const char* start;    // m_StartDT and the start fields afterwards
        const char* end;      // m_EndDT and the end fields afterwards
        int modified;
        bool invalid;
    } cases[] = {
        {"linked start time", true, START_TIME, At(2027, 5, 4, 14, 0), "2027-05-04 14:00", "2027-05-04 15:00",
         CDialogComponent::MODIFIED_TIME, false},
        {"linked start date", true, START_DATE, At(2027, 5, 5, 0, 0), "2027-05-05 10:00", "2027-05-05 11:00",
         CDialogComponent::MODIFIED_FIELDS, false},
        {"linked start date over the clock change", true, START_DATE, At(2027, 3, 28, 0, 0), "2027-03-28 10:00",
         "2027-03-28 11:00", CDialogComponent::MODIFIED_FIELDS, false},
        {"unlinked start date", false, START_DATE, At(2027, 5, 8, 0, 0), "2027-05-08 10:00", "2027-05-04 11:00",
         CDialogComponent::MODIFIED_FIELDS, true},
        {"unlinked start time", false, START_TIME, At(2027, 5, 4, 12, 0), "2027-05-04 12:00", "2027-05-04 11:00",
         CDialogComponent::MODIFIED_TIME, true},
        {"linked end date before the start", true, END_DATE, At(2027, 5, 2, 0, 0), "2027-05-02 11:00",
         "2027-05-02 11:00", CDialogComponent::MODIFIED_END, false},
        {"unlinked end date before the start", false, END_DATE, At(2027, 5, 2, 0, 0), "2027-05-04 10:00",
         "2027-05-02 11:00", CDialogComponent::MODIFIED_END, true},
        {"linked end time before the start", true, END_TIME, At(2027, 5, 4, 9, 0), "2027-05-04 09:00",
         "2027-05-04 09:00", CDialogComponent::MODIFIED_TIME | CDialogComponent::MODIFIED_END, false},
        {"leaving the start time after typing", true, LEAVE_START, At(2027, 5, 4, 9, 30), "2027-05-04 09:30",
         "2027-05-04 10:30", CDialogComponent::MODIFIED_TIME, false},
        {"leaving the start time untouched", true, LEAVE_START, wxDateTime(), "2027-05-04 10:00",
         "2027-05-04 11:00", CDialogComponent::MODIFIED_TIME, false},
    };
    for (const Case& c : cases)
    {
        CDateFields fields(m_Panel);
        // The March case starts on the day before the clock change, so its one-day move spans only
        // 23 real hours; both times of day must survive it. The edit is tested first because
        // GetMonth must not be asked of the invalid value in the last case.
        const wxDateTime start = c.edit == START_DATE && c.value.GetMonth() == wxDateTime::Mar
                                     ? At(2027, 3, 27, 10, 0)
                                     : At(2027, 5, 4, 10, 0);
        fields.Show(start, start + wxTimeSpan::Hour(), c.linked);
        wxDateEvent dateEvent;
        wxCommandEvent commandEvent;
        wxFocusEvent focusEvent(wxEVT_KILL_FOCUS);
        switch (c.edit)
        {
        case START_TIME:
            CDialogComponent::SetTimeToControl(fields.m_StartTime, c.value);
            fields.OnStartTimeChanged(commandEvent);
            break;
        case START_DATE:
            CDialogComponent::SetDateValue(fields.m_StartDate, c.value);
            fields.OnStartDateChanged(dateEvent);
            break;
        case END_DATE:
            CDialogComponent::SetDateValue(fields.m_EndDate, c.value);
            fields.OnEndDateChanged(dateEvent);
            break;
        case END_TIME:
            CDialogComponent::SetTimeToControl(fields.m_EndTime, c.value);
            fields.OnEndTimeChanged(commandEvent);
            break;
        case LEAVE_START:
            // Typed as digits without a colon, "0930", so leaving the box has to parse the text.
            // With an invalid value nothing is typed, and the handler still sets MODIFIED_TIME.
            if (c.value.IsValid())
                fields.Type(fields.m_StartTime, c.value.Format("%H%M"));
            fields.OnKillFocusStartTime(focusEvent);
            // A focus event has to be skipped so that the native control can do its own handling.
            EXPECT_TRUE(focusEvent.GetSkipped()) << c.what;
            break;
        }
        // Stored times and fields are checked separately, since a handler could update one and
        // leave the other behind.
        EXPECT_EQ(Show(fields.m_StartDT), c.start) << c.what;
        EXPECT_EQ(Show(fields.m_EndDT), c.end) << c.what;
        EXPECT_EQ(Show(fields.GetStart()), c.start) << c.what;
        EXPECT_EQ(Show(fields.GetEnd(false)), c.end) << c.what;
        EXPECT_EQ(fields.m_Modified, c.modified) << c.what;
        EXPECT_EQ(fields.m_InvalidDate, c.invalid) << c.what;
    }
}

// The end starts out 25 hours before the start, and each press flips the link. Turning it on
// brings the end to 10:00 on 4 May, the start itself; turning it off moves nothing and only marks
// the dates invalid. Either way MODIFIED_FIELDS is set.
TEST_F(DialogComponentDates, LinkingMovesAnEarlierEndToTheStart)
{
    struct Case
    {
        bool linkedBefore;
        const char* end;
        bool invalid;
    } cases[] = {
        {false, "2027-05-04 10:00", false},   // now linked: the end follows
        {true, "2027-05-03 09:00", true},     // now unlinked: the end stays before the start
    };
    for (const Case& c : cases)
    {
        CDateFields fields(m_Panel);
        fields.Show(At(2027, 5, 4, 10, 0), At(2027, 5, 3, 9, 0), c.linkedBefore);
        wxCommandEvent press;
        fields.OnLinkDates(press);
        EXPECT_EQ(fields.m_DatesLinked, !c.linkedBefore);
        EXPECT_EQ(Show(fields.m_EndDT), c.end);
        EXPECT_EQ(Show(fields.GetEnd(false)), c.end);
        EXPECT_EQ(fields.m_InvalidDate, c.invalid);
        EXPECT_EQ(fields.m_Modified, CDialogComponent::MODIFIED_FIELDS);
    }
}

// The month calendar and the event editor together, as the application joins them: a double
// click on a day opens the editor on that day, its save reaches the calendar, and the month
// shows the new event at once, whose double click opens it again.
#include <utility>

#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>

#include "../Calendar/CalendarFixture.h"
#include "../Control/ControlWindowFixture.h"
#include "../Dialogs/DialogTestSupport.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/TimeConverter.h"
#include "EditorTestSupport.h"

namespace
{
// The calendar's requests for editors go to the control window's editors, as in the program.
class CEditingContext : public CCalendarTestContext
{
public:
    using CCalendarTestContext::CCalendarTestContext;
    void OpenEventDialog(const wxString& id, const wxDateTime& date, bool bAllDay, const wxString& trigger) override
    {
        CCalendarTestContext::OpenEventDialog(id, date, bAllDay, trigger);
        (void)CControlWindow::OpenEventDialog(id, date.IsValid() ? &date : nullptr, bAllDay, trigger);
    }
};

class MonthEditorTest : public CalendarFixture
{
protected:
    MonthEditorTest()
    {
        EXPECT_TRUE(LoadEditorLayouts());
        m_Editing.m_Store = &m_Store;
        m_App.store = &m_Store;
        m_App.config = &m_Windows.m_Config;
        m_App.folders[PATH_RESOURCES] = TOSKAVELIN_BIN_DIR "/resources/";
        CAppContext::Install(&m_App);
        CDialogMessage::c_TestAnswer = [](const wxString&, const wxString&) { return int(MESSAGE_BUTTON_OK); };
    }
    ~MonthEditorTest() override
    {
        for (CDialogComponent* editor : CDialogComponent::GetOpenEditors())
            editor->Destroy();
        PumpEvents(20);
        CDialogMessage::c_TestAnswer = nullptr;
        CAppContext::Install(nullptr);
    }

    CEditingContext m_Editing{m_Windows};
    CTestAppContext m_App;
    CDialogTestContext m_Resources;
};
}   // namespace

TEST_F(MonthEditorTest, DoubleClickOnADayOpensTheEditorAndTheMonthShowsTheSavedEvent)
{
    Recorder();   // the calendar "Office"
    m_Windows.m_Config.GetCalendars().Add("Office");
    m_Windows.m_Config.DefaultEventDuration = 45;
    MakeCalendar(140, 120);
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    Layout();

    // Wednesday 3 September 2025, at noon: the editor starts at the next half hour.
    wxMouseEvent click = Mouse(wxEVT_LEFT_DCLICK, 45, 5);
    m_Calendar->OnLeftDoubleClick(click);
    ASSERT_EQ(CDialogComponent::GetOpenEditors().size(), 1u);
    CDialogComponent* editor = CDialogComponent::GetOpenEditors()[0];
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(dynamic_cast<wxDatePickerCtrl*>(editor->FindWindow(1003))->GetValue().FormatISODate(), "2025-09-03");
    EXPECT_EQ(dynamic_cast<wxComboBox*>(editor->FindWindow(1004))->GetValue(), "12:30");
    EXPECT_EQ(dynamic_cast<wxComboBox*>(editor->FindWindow(1006))->GetValue(), "13:15");
    EXPECT_EQ(dynamic_cast<wxComboBox*>(editor->FindWindow(1061))->GetValue(), "Office");
    dynamic_cast<wxTextCtrl*>(editor->FindWindow(1000))->SetValue("From the month");

    wxCommandEvent ok(wxEVT_BUTTON, 5100);
    editor->GetEventHandler()->ProcessEvent(ok);
    ASSERT_EQ(Recorder()->m_Written.size(), 1u);
    const std::string& written = Recorder()->m_Written[0];
    EXPECT_NE(written.find("SUMMARY:From the month"), std::string::npos) << written;
    // On the computer's clock (Helsinki, UTC+3 in September).
    icalcomponent* item = icalcomponent_new_from_string(written.c_str());
    ASSERT_NE(item, nullptr) << written;
    for (const auto& [kind, utc] : {std::make_pair(ICAL_DTSTART_PROPERTY, "20250903T093000Z"),
                                    std::make_pair(ICAL_DTEND_PROPERTY, "20250903T101500Z")})
        EXPECT_STREQ(icaltime_as_ical_string(icaltime_convert_to_zone(CTimeConverter::GetComponentTime(item, kind),
                                                                      icaltimezone_get_utc_timezone())),
                     utc)
            << written;
    icalcomponent_free(item);
    const wxString uid = editor->GetID();
    PumpEvents(20);
    EXPECT_TRUE(CDialogComponent::GetOpenEditors().empty());

    // The month has the event's box at once: its double click opens the event.
    Layout();
    m_Editing.m_Opened.clear();
    m_Calendar->OnLeftDoubleClick(click);
    EXPECT_EQ(m_Editing.m_Opened, (std::vector<wxString>{"event '" + uid + "' 2025-09-03 allday TestSkin::Calendar"}));
    ASSERT_EQ(CDialogComponent::GetOpenEditors().size(), 1u);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(CDialogComponent::GetOpenEditors()[0]->FindWindow(1000))->GetValue(),
              "From the month");
}

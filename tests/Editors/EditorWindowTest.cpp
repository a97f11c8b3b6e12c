// The editor window in real windows: what a new event's editor shows when a day is double
// clicked, its controls and commands, the pages and keys, saving into a calendar file that
// libical reads back, reopening, typed times, deleting, one editor per item, and the editor
// of an item that a sync removes.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "EditorWindowFixture.h"
#include "Application/Model/TimeConverter.h"
#include "Contrast.h"
#include "LogCapture.h"
#include "ScreenPixels.h"

namespace
{
class EditorWindowTest : public EditorWindowFixture
{
};

// A property's value as libical reads it: texts unescaped.
std::string Property(icalcomponent* event, icalproperty_kind kind)
{
    icalproperty* property = event ? icalcomponent_get_first_property(event, kind) : nullptr;
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    if (value && icalvalue_isa(value) == ICAL_TEXT_VALUE)
        return icalvalue_get_text(value);
    return PropertyText(event, kind);
}

std::string Utc(icalcomponent* event, icalproperty_kind kind)
{
    icalproperty* property = event ? icalcomponent_get_first_property(event, kind) : nullptr;
    if (!property)
        return "<none>";
    // The moment, with the zone its TZID names.
    const icaltimetype time = CTimeConverter::GetComponentTime(event, kind);
    return icaltime_as_ical_string(icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone()));
}
}   // namespace

// A double click on a day opens a new event's editor on that day, from the next time step for
// the default duration, with every control of the layout under its id and the File menu; the
// page buttons switch pages, the all-day box hides the times, Escape closes an unchanged
// editor without a question.
TEST_F(EditorWindowTest, NewEventFromADayShowsTheWindowOfTheLayout)
{
    Open("Home", m_Dir.File("Home.ics"));
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    ASSERT_NE(editor, nullptr);
    PumpEvents(50);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(editor->GetName(), "EventDialog");
    EXPECT_TRUE(editor->GetTitle().StartsWith("Event .:. ")) << editor->GetTitle();
    EXPECT_EQ(editor->GetMinSize(), wxSize(570, 400));

    const struct
    {
        int id;
        const char* kind;
        bool shown;   // with the default arrangement: no attachment to remove, the customizing tip shown;
                      // a monthly rule offered on the 12th: no weekdays, no last-day form
    } controls[] = {
        {1000, "wxTextCtrl", true},        {2000, "wxTextCtrl", false},      {1001, "wxComboBox", false},
        {2001, "wxComboBox", true},        {1059, "wxTextCtrl", false},      {2059, "wxTextCtrl", true},
        {1002, "wxChoice", false},         {2002, "wxChoice", true},         {1012, "wxTextCtrl", true},
        {2012, "wxTextCtrl", false},       {1003, "wxDatePickerCtrl", true}, {2003, "wxDatePickerCtrl", false},
        {1004, "wxComboBox", true},        {1005, "wxDatePickerCtrl", true}, {1006, "wxComboBox", true},
        {1007, "wxCheckBox", true},        {2007, "wxCheckBox", false},      {1079, "wxBitmapButton", true},
        {1058, "wxCheckBox", true},        {1064, "wxBitmapButton", false},  {2064, "wxBitmapButton", true},
        {2081, "wxStaticText", true},      {2085, "wxBitmapButton", false},   {1042, "wxCheckBox", false},
        {1043, "wxCheckBox", false},       {1049, "wxCheckBox", false},      {1045, "wxComboBox", false},
        {1046, "wxComboBox", false},       {1048, "wxComboBox", false},      {1061, "wxComboBox", true},
        {1060, "wxStaticText", true},      {1067, "wxComboBox", true},       {1017, "wxCheckBox", true},
        {1018, "wxSpinCtrl", true},        {1019, "wxComboBox", true},       {1026, "wxCheckBox", false},
        {1025, "wxCheckBox", false},       {1027, "wxRadioButton", true},    {1032, "wxRadioButton", false},
        {1033, "wxRadioButton", true},     {1035, "wxSpinCtrl", true},       {1037, "wxDatePickerCtrl", true},
        {1038, "wxListBox", true},         {1039, "wxDatePickerCtrl", true}, {1040, "wxButton", true},
        {1041, "wxButton", true},          {1050, "wxButton", true},         {1063, "wxStaticText", true},
        {5100, "wxButton", true},          {5101, "wxButton", true},         {1082, "CHyperLink", true},
        {1068, "wxPanel", false},          {1071, "wxPanel", true},          {1089, "wxBitmapButton", true},
    };
    for (const auto& c : controls)
    {
        wxWindow* control = editor->FindWindow(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_TRUE(control->IsKindOf(wxClassInfo::FindClass(c.kind))) << c.id << " " << control->GetClassInfo()->GetClassName();
        EXPECT_EQ(control->IsShown(), c.shown) << c.id;
    }
    EXPECT_FALSE(editor->FindWindow(1050)->IsEnabled()) << "Delete: the item is not stored";
    EXPECT_EQ(editor->GetDefaultItem(), editor->FindWindow(5100));
    EXPECT_EQ(Ctrl<wxComboBox>(editor, 1061)->GetValue(), "Home") << "the one calendar is chosen";

    // The day, from the next half hour after 10:15 for the default hour.
    EXPECT_EQ(Ctrl<wxDatePickerCtrl>(editor, 1003)->GetValue().FormatISODate(), "2027-03-12");
    EXPECT_EQ(Ctrl<wxDatePickerCtrl>(editor, 1005)->GetValue().FormatISODate(), "2027-03-12");
    auto* startTime = Ctrl<wxComboBox>(editor, 1004);
    auto* endTime = Ctrl<wxComboBox>(editor, 1006);
    EXPECT_EQ(startTime->GetCount(), 48u);
    EXPECT_EQ(startTime->GetValue(), "10:30");
    EXPECT_EQ(endTime->GetValue(), "11:30");

    wxMenu* file = editor->GetMenuBar()->GetMenu(0);
    std::vector<int> ids;
    for (wxMenuItem* item : file->GetMenuItems())
        ids.push_back(item->GetId());
    EXPECT_EQ(ids, (std::vector<int>{1051, 1057, 1077, 1078, 1052, wxID_SEPARATOR, 1074, 1053}));
    EXPECT_EQ(file->FindItem(1074)->GetItemLabel(), "Close && Accept\tCtrl+Enter");
    EXPECT_FALSE(file->IsEnabled(1052));
    EXPECT_TRUE(file->IsEnabled(1051));

    // Pages.
    const auto shownPages = [&] {
        return std::string(editor->FindWindowByName("CommonPanel", editor)->IsShown() ? "G" : "") +
               (editor->FindWindowByName("AdditionalPanel", editor)->IsShown() ? "A" : "") +
               (editor->FindWindowByName("RecurrencePanel", editor)->IsShown() ? "R" : "");
    };
    EXPECT_EQ(shownPages(), "G");
    SaveShot(editor, "editor-general");
    Press(editor, 111);
    EXPECT_EQ(shownPages(), "R");
    SaveShot(editor, "editor-recurrence");
    EXPECT_EQ(wxWindow::FindFocus(), editor->FindWindow(1017));
    Press(editor, 110);
    EXPECT_EQ(shownPages(), "A");
    SaveShot(editor, "editor-additional");
    Press(editor, 109);
    EXPECT_EQ(shownPages(), "G");

    // All day: the time boxes go, and the row closes up at once.
    auto* allDay = Ctrl<wxCheckBox>(editor, 1007);
    const int dateWidth = editor->FindWindow(1003)->GetSize().x;
    allDay->SetValue(true);
    Command(allDay, wxEVT_CHECKBOX, 1007, 1);
    EXPECT_FALSE(startTime->IsShown());
    EXPECT_FALSE(endTime->IsShown());
    EXPECT_EQ(editor->FindWindow(1003)->GetSize().x, dateWidth);
    EXPECT_FALSE(editor->IsModified()) << "neither pages nor the all-day box change the item";

    // Escape closes an unchanged editor without a question.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    editor->GetEventHandler()->ProcessEvent(escape);
    PumpEvents(20);
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_TRUE(m_Asked.empty());
}

// Saving a new event writes a VEVENT that libical reads back with every field shown; the
// store (and with it the month) has it at once and the windows are redrawn; reopening shows
// the same values; opening the same UID again raises the open editor.
TEST_F(EditorWindowTest, SavedEventIsInTheFileAndReopensWithTheSameValues)
{
    Open("Home", m_Dir.File("Home.ics"));
    const wxDateTime day(12, wxDateTime::Mar, 2027);
    CDialogComponent* editor = NewEvent(day);
    ASSERT_NE(editor, nullptr);
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Dentist");
    Ctrl<wxComboBox>(editor, 2001)->SetValue("Main Street 5; floor 2");
    Ctrl<wxTextCtrl>(editor, 2059)->SetValue("https://example.org/dentist");
    Ctrl<wxTextCtrl>(editor, 1012)->SetValue("Bring the card.\nAnd the form.");
    Ctrl<wxChoice>(editor, 2002)->SetSelection(1);
    Command(editor->FindWindow(2002), wxEVT_CHOICE, 2002, 1);
    Ctrl<wxCheckBox>(editor, 1058)->SetValue(false);
    EXPECT_TRUE(editor->IsModified());

    m_Context.redraws.clear();
    Press(editor, 5100);
    const wxString uid = editor->GetID();
    ASSERT_FALSE(uid.empty());
    std::vector<CalendarComponent*> found;
    CComponentArray today;
    EXPECT_TRUE(m_Store->GetComponent(today, day, 2, nullptr)) << "the month has it at once";
    PumpEvents(20);
    EXPECT_FALSE(IsOpen(editor)) << "OK closes the editor";
    EXPECT_FALSE(m_Context.redraws.empty());
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "Dentist"); })) << FileOf("Home");

    icalcomponent* event = EventIn("Home", uid);
    ASSERT_NE(event, nullptr) << FileOf("Home");
    EXPECT_EQ(Property(event, ICAL_SUMMARY_PROPERTY), "Dentist");
    EXPECT_EQ(Property(event, ICAL_LOCATION_PROPERTY), "Main Street 5; floor 2");
    EXPECT_EQ(Property(event, ICAL_URL_PROPERTY), "https://example.org/dentist");
    EXPECT_EQ(Property(event, ICAL_DESCRIPTION_PROPERTY), "Bring the card.\nAnd the form.");
    EXPECT_EQ(Property(event, ICAL_CLASS_PROPERTY), "PRIVATE");
    EXPECT_EQ(Property(event, ICAL_TRANSP_PROPERTY), "TRANSPARENT");
    EXPECT_EQ(Utc(event, ICAL_DTSTART_PROPERTY), "20270312T083000Z");
    EXPECT_EQ(Utc(event, ICAL_DTEND_PROPERTY), "20270312T093000Z");
    EXPECT_NE(Property(event, ICAL_DTSTAMP_PROPERTY), "<none>");
    EXPECT_NE(Property(event, ICAL_LASTMODIFIED_PROPERTY), "<none>");
    icalcomponent_free(event);
    EXPECT_EQ(m_Config->SelectedCalendars.GetValue(), "Home");
    EXPECT_EQ(m_Config->PreviousLocationsWithCount.GetValue(), "Main Street 5, floor 2;0");

    CDialogComponent* reopened = CControlWindow::OpenEventDialog(uid, nullptr, false, wxString());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Ctrl<wxTextCtrl>(reopened, 1000)->GetValue(), "Dentist");
    EXPECT_EQ(Ctrl<wxComboBox>(reopened, 2001)->GetValue(), "Main Street 5; floor 2");
    EXPECT_EQ(Ctrl<wxComboBox>(reopened, 2001)->GetString(0), "Main Street 5, floor 2") << "the history";
    EXPECT_EQ(Ctrl<wxTextCtrl>(reopened, 2059)->GetValue(), "https://example.org/dentist");
    EXPECT_EQ(Ctrl<wxTextCtrl>(reopened, 1012)->GetValue(), "Bring the card.\nAnd the form.");
    EXPECT_EQ(Ctrl<wxChoice>(reopened, 2002)->GetSelection(), 1);
    EXPECT_FALSE(Ctrl<wxCheckBox>(reopened, 1058)->GetValue());
    EXPECT_EQ(Ctrl<wxDatePickerCtrl>(reopened, 1003)->GetValue().FormatISODate(), "2027-03-12");
    EXPECT_EQ(Ctrl<wxComboBox>(reopened, 1004)->GetValue(), "10:30");
    EXPECT_EQ(Ctrl<wxComboBox>(reopened, 1006)->GetValue(), "11:30");
    EXPECT_TRUE(reopened->FindWindow(1050)->IsEnabled());
    EXPECT_FALSE(reopened->IsModified());

    CLogCapture log;
    EXPECT_EQ(CControlWindow::OpenEventDialog(uid, nullptr, false, wxString()), reopened);
    EXPECT_EQ(CDialogComponent::GetOpenEditors().size(), 1u);
    log.Flush();
    EXPECT_TRUE(log.Contains("The editor for event " + uid + " is already open")) << log.All();
    EXPECT_NE(NewEvent(day), reopened) << "a new item always gets a new editor";
}

// Typed start times are read when the focus leaves the box, also on the day the clocks go
// forward, and saved as the moment they name.
TEST_F(EditorWindowTest, TypedStartTimesAreSavedAsTheyRead)
{
    Open("Home", m_Dir.File("Home.ics"));
    const struct
    {
        int day;
        const char* typed;
        const char* start;   // DTSTART in UTC
        const char* end;     // DTEND: the hour follows the start
    } cases[] = {
        {12, "930", "20270312T073000Z", "20270312T083000Z"},
        {12, "5 pm", "20270312T150000Z", "20270312T160000Z"},
        {12, "12:30 am", "20270311T223000Z", "20270311T233000Z"},
        {12, "2599", "20270312T215900Z", "20270312T225900Z"},
        {12, "no time", "20270311T220000Z", "20270311T230000Z"},
        {28, "0415", "20270328T011500Z", "20270328T021500Z"},   // summer time from 3:00
        {28, "14", "20270328T110000Z", "20270328T120000Z"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        CDialogComponent* editor = NewEvent(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(c.day), wxDateTime::Mar, 2027));
        ASSERT_NE(editor, nullptr);
        const wxString summary = wxString("Typed ") + c.typed;
        Ctrl<wxTextCtrl>(editor, 1000)->SetValue(summary);
        auto* start = Ctrl<wxComboBox>(editor, 1004);
        start->SetSelection(wxNOT_FOUND);
        start->ChangeValue(c.typed);
        wxFocusEvent leave(wxEVT_KILL_FOCUS, 1004);
        start->GetEventHandler()->ProcessEvent(leave);
        Press(editor, 5100);
        const wxString uid = editor->GetID();
        ASSERT_TRUE(WaitFor([&] { return Holds("Home", summary); }));
        icalcomponent* event = EventIn("Home", uid);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(Utc(event, ICAL_DTSTART_PROPERTY), c.start);
        EXPECT_EQ(Utc(event, ICAL_DTEND_PROPERTY), c.end);
        icalcomponent_free(event);
    }
}

// Delete asks as the editor says (the whole series of a recurring item) and removes the item
// from the file only on Yes; No keeps the editor.
TEST_F(EditorWindowTest, DeleteAsksAndRemovesTheItemFromTheFile)
{
    OpenWith("Home", {"UID:lunch\r\nSUMMARY:Lunch\r\nDTSTAMP:20270101T080000Z\r\nDTSTART:20270310T110000Z\r\n"
                      "DTEND:20270310T120000Z\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("lunch") != nullptr; }));
    CDialogComponent* editor = CControlWindow::OpenEventDialog("lunch", nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->FindWindow(1050)->IsEnabled());

    m_Answers = {MESSAGE_BUTTON_NO};
    Press(editor, 1050);
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_EQ(m_Asked[0], "Are you sure you want to delete the event?|");
    EXPECT_TRUE(IsOpen(editor));
    EXPECT_NE(m_Store->GetComponent("lunch"), nullptr);

    Ctrl<wxCheckBox>(editor, 1017)->SetValue(true);
    m_Answers = {MESSAGE_BUTTON_YES};
    Press(editor, 1050);
    ASSERT_EQ(m_Asked.size(), 2u);
    EXPECT_EQ(m_Asked[1], "Are you sure you want to delete the event?|Note that all the recurring instances will be deleted.");
    PumpEvents(20);
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_EQ(m_Store->GetComponent("lunch"), nullptr);
    EXPECT_TRUE(WaitFor([&] { return !Holds("Home", "UID:lunch"); })) << FileOf("Home");
}

// An editor whose item a sync removes closes; one with changes stays open as a new item and
// says why, and its save stores the item again.
TEST_F(EditorWindowTest, EditorOfAnItemRemovedByASync)
{
    CCalendarHandler* home = OpenWith("Home", {"UID:a\r\nSUMMARY:A\r\nDTSTART:20270310T110000Z\r\n",
                                              "UID:b\r\nSUMMARY:B\r\nDTSTART:20270311T110000Z\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("a") && m_Store->GetComponent("b"); }));
    CDialogComponent* unchanged = CControlWindow::OpenEventDialog("a", nullptr, false, wxString());
    CDialogComponent* changed = CControlWindow::OpenEventDialog("b", nullptr, false, wxString());
    ASSERT_TRUE(unchanged && changed);
    Ctrl<wxTextCtrl>(changed, 1000)->SetValue("B, changed");

    for (const char* uid : {"a", "b"})
        Toskavelin_RemoveComponent(ParseComponent("VEVENT", std::string("UID:") + uid), home);
    m_Window->FlushStagedItems();
    PumpEvents(20);
    EXPECT_EQ(m_Store->GetComponent("a"), nullptr);
    EXPECT_FALSE(IsOpen(unchanged));
    ASSERT_TRUE(IsOpen(changed));
    EXPECT_TRUE(changed->IsModified());
    EXPECT_EQ(Ctrl<wxTextCtrl>(changed, 1000)->GetValue(), "B, changed");
    EXPECT_TRUE(InfoText(changed).Contains("removed")) << InfoText(changed);
    EXPECT_FALSE(changed->FindWindow(1050)->IsEnabled());

    Press(changed, 5100);
    EXPECT_TRUE(WaitFor([&] { return Holds("Home", "SUMMARY:B\\, changed") && m_Store->GetComponent("b"); })) << FileOf("Home");
    ASSERT_NE(m_Store->GetComponent("b"), nullptr);
}

// Both editors open large enough for what their pages show: every shown control is given at
// least the width it needs and lies inside its page, also the long tip of the information
// bar, the task editor's "Show in calendar" beside the due time, and an alarm row's remove
// button and amount; a wide alarm row does not narrow the text fields above it.
TEST_F(EditorWindowTest, EveryShownControlHasTheRoomItNeeds)
{
    OpenWith("Home", {});
    m_Config->ShowCustomizeTip = true;
    CDialogComponent* event = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    const wxVariant due(wxDateTime(12, wxDateTime::Mar, 2027, 14, 0));
    CDialogComponent* task =
        CControlWindow::OpenTodoDialog(wxString(), TODOLIST_SORT_BY_DUE_DATE, &due, "Vevavo4::Todo", wxString());
    ASSERT_TRUE(event && task);
    const auto check = [](CDialogComponent* editor, const char* pageName) {
        PumpEvents(20);
        wxWindow* page = editor->FindWindowByName(pageName, editor);
        ASSERT_TRUE(page && page->IsShown()) << pageName;
        std::vector<wxWindow*> pending(page->GetChildren().begin(), page->GetChildren().end());
        int checked = 0;
        while (!pending.empty())
        {
            wxWindow* control = pending.back();
            pending.pop_back();
            if (!control->IsShown())
                continue;
            if (dynamic_cast<wxPanel*>(control))
            {
                pending.insert(pending.end(), control->GetChildren().begin(), control->GetChildren().end());
                continue;
            }
            ++checked;
            const wxRect inPage(page->ScreenToClient(control->GetScreenPosition()), control->GetSize());
            const wxString name = wxString(pageName) + " " + control->GetClassInfo()->GetClassName() +
                                  wxString::Format(" %d ", control->GetId()) + control->GetLabel();
            EXPECT_GE(control->GetSize().x, control->GetBestSize().x) << name;
            EXPECT_LE(inPage.GetRight(), page->GetClientSize().x) << name;
        }
        EXPECT_GT(checked, 5) << pageName;
    };
    for (CDialogComponent* editor : {event, task})
    {
        ASSERT_TRUE(Field<wxComboBox>(editor, 1006)->IsShown());
        check(editor, "CommonPanel");
        Press(editor, 1064);
        ASSERT_EQ(editor->GetAlarms().size(), 1u);
        Press(editor, CDialogComponent::ID_PAGE_ADDITIONAL);
        check(editor, "AdditionalPanel");
        // A wide alarm row leaves the page's text fields their width.
        wxWindow* page = editor->FindWindowByName("AdditionalPanel", editor);
        int wide = 0;
        for (int id : {2001, 2059})
            if (wxWindow* field = Ctrl<wxWindow>(editor, id); field && field->IsShown())
                wide += field->GetSize().x > page->GetClientSize().x / 2 ? 1 : 0;
        EXPECT_EQ(wide, 2);
    }
}

// An event that has a location and an alarm opens on its General page, in a window made as small
// as the editor allows (as fonts that make the General page narrower than an alarm row leave
// it); its other pages, shown later, fit the window as well: every control they show lies
// inside it.
TEST_F(EditorWindowTest, EveryPageShownLaterFitsTheWindow)
{
    OpenWith("Home", {"UID:review\r\nSUMMARY:Quarterly planning review\r\nDTSTAMP:20270101T080000Z\r\n"
                      "DTSTART:20270310T110000Z\r\nDTEND:20270310T120000Z\r\n"
                      "LOCATION:Meeting room Aurora\\, second floor\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                      "DESCRIPTION:x\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("review") != nullptr; }));
    CDialogComponent* editor = CControlWindow::OpenEventDialog("review", nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetAlarms().size(), 1u);
    editor->SetSize(editor->GetMinSize());
    PumpEvents(20);
    // The shown controls that stick out of the window, by class, id and label.
    const auto outside = [&] {
        const wxRect window(editor->ClientToScreen(wxPoint(0, 0)), editor->GetClientSize());
        std::vector<wxWindow*> pending(editor->GetChildren().begin(), editor->GetChildren().end());
        std::vector<wxString> names;
        while (!pending.empty())
        {
            wxWindow* control = pending.back();
            pending.pop_back();
            if (!control->IsShown())
                continue;
            pending.insert(pending.end(), control->GetChildren().begin(), control->GetChildren().end());
            if (!window.Contains(control->GetScreenRect()))
                names.push_back(control->GetClassInfo()->GetClassName() +
                                wxString::Format(" %d ", control->GetId()) + control->GetLabel());
        }
        return names;
    };
    for (int page : {CDialogComponent::ID_PAGE_ADDITIONAL, CDialogComponent::ID_PAGE_RECURRENCE})
    {
        Press(editor, page);
        (void)PumpUntil([&] { return outside().empty(); }, 10000);
        EXPECT_EQ(outside(), std::vector<wxString>()) << page;
    }
}

// At 100 % and at 200 % every field, box and button of the General and Additional pages gets at
// least the size its content and font need: no date cut short, no unit box reading "Minut", no
// one-line field lower than its text.
TEST_F(EditorWindowTest, EveryControlGetsTheSizeItsContentNeedsAtEveryScale)
{
    OpenWith("Home", {"UID:review\r\nSUMMARY:Quarterly planning review\r\nDTSTAMP:20270101T080000Z\r\n"
                      "DTSTART:20270310T110000Z\r\nDTEND:20270310T120000Z\r\nURL:https://example.com/agenda\r\n"
                      "LOCATION:Meeting room Aurora\\, second floor\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                      "DESCRIPTION:x\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("review") != nullptr; }));
    // The shown controls smaller than they need, by class, id, size and need.
    const auto squeezed = [](wxWindow* page) {
        std::vector<wxString> names;
        ForEachShownInside(page, [&](wxWindow* control) {
            if (wxDynamicCast(control, wxPanel))
                return true;
            if (!wxDynamicCast(control, wxControl) || wxDynamicCast(control, wxStaticText) ||
                (wxDynamicCast(control, wxTextCtrl) && wxDynamicCast(control, wxTextCtrl)->IsMultiLine()))
                return false;   // labels wrap, a description scrolls
            // As wide as the control measures its content, as high as the toolkit asks for its
            // content and theme (without the size the program asked for).
            control->InvalidateBestSize();
            wxSize need = control->GetBestSize();
            GtkWidget* widget = control->GetHandle();
            gint requestX = -1, requestY = -1;
            gtk_widget_get_size_request(widget, &requestX, &requestY);
            gtk_widget_set_size_request(widget, -1, -1);
            gint least = 0;
            gtk_widget_get_preferred_height(widget, &least, &need.y);
            gtk_widget_set_size_request(widget, requestX, requestY);
            const wxSize size = control->GetSize();
            if (size.x < need.x || size.y < need.y)
                names.push_back(control->GetClassInfo()->GetClassName() +
                                wxString::Format(" %d %dx%d < %dx%d", control->GetId(), size.x, size.y, need.x, need.y));
            return false;
        });
        std::sort(names.begin(), names.end());
        return names;
    };
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    for (double scale : {1.0, 2.0})
    {
        SCOPED_TRACE("at " + std::to_string(scale));
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
        CDialogComponent* editor = CControlWindow::OpenEventDialog("review", nullptr, false, wxString());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->GetAlarms().size(), 1u);
        for (int page : {CDialogComponent::ID_PAGE_GENERAL, CDialogComponent::ID_PAGE_ADDITIONAL})
        {
            Press(editor, page);
            wxWindow* shown = page == CDialogComponent::ID_PAGE_GENERAL ? editor->FindWindow(1000)->GetParent()
                                                                        : editor->FindWindow(2001)->GetParent();
            (void)PumpUntil([&] { return squeezed(shown).empty(); }, 10000);
            EXPECT_EQ(squeezed(shown), std::vector<wxString>()) << page;
        }
        editor->Destroy();
        PumpEvents(50);
    }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}

// The link between start and end reads against its button in the light and the dark theme, in
// both of its states: at least the 3:1 that WCAG asks of a control's picture. The editors are
// opened in each theme, as the user opens them.
TEST_F(EditorWindowTest, TheLinkBetweenStartAndEndReadsInBothThemes)
{
    OpenWith("Home", {});
    const int themes = ForEachTheme([&](bool dark) {
        CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(WaitUntilActive(editor));
        auto* link = Ctrl<wxButton>(editor, 1079);
        ASSERT_TRUE(link && link->IsShownOnScreen());
        // As the editor opens (linked), then after a press (apart).
        for (int presses = 0; presses < 2; ++presses)
        {
            SCOPED_TRACE(presses == 0 ? "as opened" : "pressed");
            if (presses > 0)
                Press(editor, 1079);
            ASSERT_TRUE(link->GetBitmap().IsOk());
            // The picture's own area, in the middle of the button.
            const wxSize picture = link->GetBitmap().GetSize();
            const wxRect button = link->GetScreenRect();
            const wxRect area(button.GetLeft() + (button.width - picture.x) / 2,
                              button.GetTop() + (button.height - picture.y) / 2, picture.x, picture.y);
            double contrast = 0;
            link->Refresh();
            (void)PumpUntil([&] {
                contrast = HighestContrast(ScreenPixels(area));
                return contrast >= 3;
            }, 10000);
            EXPECT_GE(contrast, 3);
            SaveShot(editor, wxString("editor-link-") + (dark ? "dark-" : "light-") + (presses ? "apart" : "linked"));
        }
        editor->Destroy();
        PumpEvents(20);
    });
    EXPECT_GE(themes, 1);
}

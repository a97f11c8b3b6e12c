// The editor builds the item's iCalendar component from its fields and reads what it shows
// from a stored item: real controls, a store with recording calendars, and what libical reads
// back from the written text.
#include <functional>

#include <gtest/gtest.h>

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../Dialogs/DialogTestSupport.h"
#include "../Model/StoreFixture.h"
#include "Application/Control/AppContext.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
// The application as the editor code sees it during a test: settings of the test's own and the
// fixture's store, which is held by reference and so must outlive this object.
class CEditorContext : public CAppContext
{
public:
    // Install stands in the body because all members are initialised by then, so whoever asks the
    // installed context finds m_Config and m_Store ready. The destructor installs null again, so
    // no pointer to a destroyed context stays behind for the next test.
    CEditorContext(CCalendarManager& store) : m_Store(store) { Install(this); }
    ~CEditorContext() override { Install(nullptr); }
    bool HasApplication() override { return true; }
    CConfig* GetConfig() override { return &m_Config; }
    CCalendarManager* GetCalendarManager() override { return &m_Store; }
    CConfig m_Config{false};
    CCalendarManager& m_Store;
};

// The fields the component is built from, on a plain panel; the test reaches the members.
class CEditorFields : public CDialogComponent
{
public:
    // Makes just the controls these tests need and sets the members to them directly, without a
    // layout. The parent window owns the controls, so they outlive this object and go with the
    // panel.
    CEditorFields(wxWindow* parent, const wxArrayString& calendars)
    {
        m_Summary = new wxTextCtrl(parent, 1000);
        m_Location = new wxComboBox(parent, 1001);
        m_Url = new wxTextCtrl(parent, 1059);
        m_Description = new wxTextCtrl(parent, 1012, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
        // Tests choose by index: 0 is the blank entry, which leaves an item without CLASS, 1 is
        // Private and 2 is Public.
        const wxString classes[] = {"", "Private", "Public", "Confidential"};
        m_Sensitivity = new wxChoice(parent, 1002, wxDefaultPosition, wxDefaultSize, 4, classes);
        m_Sensitivity->SetSelection(0);
        const wxString categories[] = {"", "Work", "Holidays"};
        m_CategoriesCombo = new wxBitmapComboBox(parent, 1067, "", wxDefaultPosition, wxDefaultSize, 3, categories);
        m_CalendarCombo = new wxComboBox(parent, 1061, "", wxDefaultPosition, wxDefaultSize, calendars);
        m_AttachmentAdd = new wxStaticText(parent, 1082, "Add...");
        m_AttachmentLabel = new wxStaticText(parent, 1081, "Attachment");
        m_AttachmentDelete = new wxButton(parent, 1085, "x");
        // Starts hidden, so that ReadingAStoredItem can tell that reading an item with an
        // attachment showed it.
        m_AttachmentDelete->Hide();
        m_ExceptionDate = new wxDatePickerCtrl(parent, 1039);
    }
    using CDialogComponent::m_AttachmentAdd;
    using CDialogComponent::m_AttachmentDelete;
    using CDialogComponent::m_AttachmentFilename;
    using CDialogComponent::m_AttachmentLabel;
    using CDialogComponent::m_ItemInUTC;
    using CDialogComponent::m_CalendarCombo;
    using CDialogComponent::m_CategoriesCombo;
    using CDialogComponent::m_CategoryTranslations;
    using CDialogComponent::m_DeleteEnabled;
    using CDialogComponent::m_Description;
    using CDialogComponent::m_DisableDescription;
    using CDialogComponent::m_ExceptionDate;
    using CDialogComponent::m_ID;
    using CDialogComponent::m_Location;
    using CDialogComponent::m_ReadOnlyCalendar;
    using CDialogComponent::m_ReadOnlyComponent;
    using CDialogComponent::m_Recurring;
    using CDialogComponent::m_Sensitivity;
    using CDialogComponent::m_Summary;
    using CDialogComponent::m_TimeZone;
    using CDialogComponent::m_Url;
};

// The component as a calendar file holds it, parsed again by libical (owned by the caller).
icalcomponent* ReadBack(icalcomponent* built)
{
    // The _r variant returns a buffer that the caller must free. The built component is freed here
    // too, so a caller may use only the returned one. Going through text means that escaping and
    // value types are checked as a calendar file would carry them.
    char* text = icalcomponent_as_ical_string_r(built);
    icalcomponent* parsed = icalparser_parse_string(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(built);
    return parsed;
}

// Joins the values of all properties of the kind with a bar, in component order, so two CATEGORIES
// read "Work|Holidays". A missing property gives an empty string, the same as one with an empty
// value; the tests use this to check that a property is gone.
std::string Texts(icalcomponent* component, icalproperty_kind kind)
{
    std::string joined;
    // The position of this walk is kept inside the component, so walks over the properties of one
    // component must not be nested.
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
    {
        // A text value is read without its iCalendar escapes, so a comma comes back as a plain
        // comma. Other kinds, such as dates and numbers, have no text to fetch and come in their
        // written form, like 20270310T100000Z. Libical keeps ownership of both strings, so they
        // are copied at once and not freed.
        icalvalue* value = icalproperty_get_value(p);
        const char* text = icalvalue_isa(value) == ICAL_TEXT_VALUE ? icalvalue_get_text(value)
                                                                  : icalproperty_get_value_as_string(p);
        joined += (joined.empty() ? "" : "|") + std::string(text ? text : "");
    }
    return joined;
}

// The converted buffer lives only until the end of the return statement, so the bytes are copied
// into the result and no pointer to them is handed out.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}
}

// A store with two calendars, A and B, a fixed clock, and editor fields on a panel in a frame that
// is never shown. A test sets the fields, has the component built and reads it back, or stores an
// item and looks at what the fields took from it.
class DialogComponentBuild : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Every expected LAST-MODIFIED and next occurrence rests on this moment. Helsinki is still
        // on winter time on 10 March, two hours ahead of UTC; a date after the change on 28 March
        // would move the expected UTC times by an hour.
        m_Clock.SetLocal(2027, 3, 10, 12, 0);
        for (const char* name : {"A", "B"})
        {
            // A calendar has to be known in both places: the settings give the names the editor
            // offers, and the fixture's Calendar gives the recording calendar behind the name.
            m_Context.m_Config.GetCalendars().Add(name);
            (void)Calendar(name);
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Editor fields", wxPoint(100, 100), wxSize(400, 400));
        m_Panel = new wxPanel(m_Frame);
        // Made only after the loop, as the calendar box is filled from the names listed at this
        // moment.
        m_Fields = std::make_unique<CEditorFields>(m_Panel, m_Context.m_Config.GetCalendars());
    }
    void TearDown() override
    {
        // The fields go first, while the controls they point at still exist. Destroy only marks
        // the frame for deletion, so events are pumped to have it really gone before the base
        // class takes its store down.
        m_Fields.reset();
        m_Frame->Destroy();
        PumpEvents(20);
        StoreFixture::TearDown();
    }
    // Stores the item in the calendars as read from a file.
    void Store(const std::string& lines, const std::string& calendars)
    {
        (void)StageAndFlush(Event(lines), Calendars(calendars), 3);
    }

    // Built before SetUp runs, so a context is in place when the fields are made. The store is a
    // member of the base class and therefore exists before this one and outlives it.
    CEditorContext m_Context{m_Store};
    CDialogTestContext m_Skin;
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Panel = nullptr;
    std::unique_ptr<CEditorFields> m_Fields;
};

// The values hold the characters that iCalendar text must escape (comma, semicolon, backslash,
// line break) besides quotes and letters outside ASCII. Each must survive writing and parsing
// unchanged.
TEST_F(DialogComponentBuild, NewItemCarriesEveryField)
{
    CEditorFields& f = *m_Fields;
    f.m_Summary->SetValue(wxString::FromUTF8("Työpaja, osa 2; \"alku\""));
    f.m_Location->SetValue(wxString::FromUTF8("Sali ä\\1"));
    f.m_Url->SetValue("https://example.org/a?b=1,2");
    f.m_Description->SetValue("Line one\nLine two, with; marks");
    // Semicolons separate the categories in the box. The empty part in the middle must give no
    // property; if it did, the result would read "Work||Holidays".
    f.m_CategoriesCombo->SetValue("Work;;Holidays");
    f.m_Sensitivity->SetSelection(1);
    icalcomponent* item = ReadBack(f.CreateComponent(ICAL_VEVENT_COMPONENT, nullptr));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(icalcomponent_isa(item), ICAL_VEVENT_COMPONENT);

    // Checked first, because two empty strings would also satisfy the comparison below. The new
    // item gets its UID while it is built, and the editor remembers it.
    ASSERT_FALSE(f.GetID().empty());
    EXPECT_EQ(Texts(item, ICAL_UID_PROPERTY), Utf8(f.GetID()));
    EXPECT_EQ(Texts(item, ICAL_SUMMARY_PROPERTY), "Työpaja, osa 2; \"alku\"");
    EXPECT_EQ(Texts(item, ICAL_LOCATION_PROPERTY), "Sali ä\\1");
    EXPECT_EQ(Texts(item, ICAL_DESCRIPTION_PROPERTY), "Line one\nLine two, with; marks");
    EXPECT_EQ(Texts(item, ICAL_CATEGORIES_PROPERTY), "Work|Holidays");
    EXPECT_EQ(Texts(item, ICAL_CLASS_PROPERTY), "PRIVATE");
    icalproperty* url = icalcomponent_get_first_property(item, ICAL_URL_PROPERTY);
    ASSERT_NE(url, nullptr);
    // The kind matters as well as the text: written as a text value, the comma in the address
    // would be escaped with a backslash.
    EXPECT_EQ(icalvalue_isa(icalproperty_get_value(url)), ICAL_URI_VALUE);
    EXPECT_STREQ(icalproperty_get_url(url), "https://example.org/a?b=1,2");
    // The clock reads 12:00 in Helsinki, 10:00 in UTC.
    EXPECT_EQ(Texts(item, ICAL_DTSTAMP_PROPERTY), "20270310T100000Z");
    EXPECT_EQ(Texts(item, ICAL_LASTMODIFIED_PROPERTY), "20270310T100000Z");
    // A new item has no SEQUENCE at all; counting starts only once a stored item has one.
    EXPECT_EQ(Texts(item, ICAL_SEQUENCE_PROPERTY), "");
    icalcomponent_free(item);
}

// The build starts from the stored item with the editor's ID. DTSTART, X-OWN and the old DTSTAMP
// stay, LAST-MODIFIED takes the clock's time, and the emptied URL field removes the property.
// SEQUENCE goes up by one where there is one (4 to 5, 0 to 1) and is not added where there is
// none. The blank sensitivity removes a stored CLASS:PUBLIC.
TEST_F(DialogComponentBuild, StoredItemKeepsWhatTheFieldsDoNotCover)
{
    struct Case
    {
        const char* stored;       // besides UID, DTSTART and URL
        int sensitivity;
        const char* sequence;
        const char* classification;
    } cases[] = {
        {"SEQUENCE:4\nCLASS:PUBLIC", 0, "5", ""},
        {"CLASS:PRIVATE", 1, "", "PRIVATE"},
        {"", 2, "", "PUBLIC"},
        {"SEQUENCE:0", 3, "1", "PUBLIC"},
    };
    for (const Case& c : cases)
    {
        Store(std::string("UID:kept\nDTSTART:20270311T090000Z\nURL:https://old.example\n"
                          "DTSTAMP:20200101T000000Z\nX-OWN:mine\n") + c.stored, "A");
        CEditorFields& f = *m_Fields;
        // Set by hand instead of reading the item into the editor, so that only the fields set
        // here differ from their empty state and the test covers building alone.
        f.m_ID = "kept";
        f.m_Url->SetValue("");
        f.m_Sensitivity->SetSelection(c.sensitivity);
        icalcomponent* item = ReadBack(f.CreateComponent(ICAL_VEVENT_COMPONENT, nullptr));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Texts(item, ICAL_UID_PROPERTY), "kept");
        EXPECT_EQ(Texts(item, ICAL_SEQUENCE_PROPERTY), c.sequence) << c.stored;
        EXPECT_EQ(Texts(item, ICAL_CLASS_PROPERTY), c.classification) << c.stored;
        EXPECT_EQ(Texts(item, ICAL_URL_PROPERTY), "") << c.stored;
        EXPECT_EQ(Texts(item, ICAL_DTSTART_PROPERTY), "20270311T090000Z");
        EXPECT_EQ(Utf8(CUtil::GetXProperty(item, "X-OWN")), "mine");
        EXPECT_EQ(Texts(item, ICAL_DTSTAMP_PROPERTY), "20200101T000000Z");
        EXPECT_EQ(Texts(item, ICAL_LASTMODIFIED_PROPERTY), "20270310T100000Z");
        icalcomponent_free(item);
        // The next round stores the same UID with other lines, so nothing of this round's item may
        // be left.
        m_Store.Clear("", false);
    }
}

// The map leads from the name shown to the English one. With the setting on, "Työ" becomes "Work",
// "Oma" keeps its name because its translation is empty, and "Custom" because it has no entry.
// With it off, the names are stored as typed.
TEST_F(DialogComponentBuild, CategoriesAreStoredInEnglishWhenAsked)
{
    struct Case
    {
        bool english;
        const char* stored;
    } cases[] = {{true, "Work|Oma|Custom"}, {false, "Työ|Oma|Custom"}};
    for (const Case& c : cases)
    {
        m_Context.m_Config.StoreEnglishCategories = c.english;
        CEditorFields& f = *m_Fields;
        f.m_CategoryTranslations[wxString::FromUTF8("Työ")] = "Work";
        f.m_CategoryTranslations["Oma"] = "";
        f.m_CategoriesCombo->SetValue(wxString::FromUTF8("Työ;Oma;Custom"));
        icalcomponent* item = ReadBack(f.CreateComponent(ICAL_VTODO_COMPONENT, nullptr));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(icalcomponent_isa(item), ICAL_VTODO_COMPONENT);
        EXPECT_EQ(Texts(item, ICAL_CATEGORIES_PROPERTY), c.stored);
        icalcomponent_free(item);
    }
}

// The first and last cases have the same empty filename and differ only in whether the label is
// shown. Shown, the empty field means that the attachment was removed, and its thumbnail goes
// along; hidden, the field has no say and the stored attachment stays. In the second case the new
// path replaces the old one, its space written as %20.
TEST_F(DialogComponentBuild, AttachmentFollowsTheField)
{
    struct Case
    {
        bool shown;
        const char* file;
        const char* attach;
        const char* thumbnail;
    } cases[] = {
        {true, "", "", ""},
        {true, "/home/me/a b.txt", "file:/home/me/a%20b.txt", "old"},
        {false, "", "file:/old.png", "old"},
    };
    for (const Case& c : cases)
    {
        Store("UID:att\nDTSTART:20270311T090000Z\nATTACH:file:/old.png\nX-TOSKAVELIN-THUMBNAIL:old", "A");
        CEditorFields& f = *m_Fields;
        f.m_ID = "att";
        f.m_AttachmentLabel->Show(c.shown);
        f.m_AttachmentFilename = wxFileName(c.file);
        icalcomponent* item = ReadBack(f.CreateComponent(ICAL_VEVENT_COMPONENT, nullptr));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Texts(item, ICAL_ATTACH_PROPERTY), c.attach) << c.file;
        EXPECT_EQ(Utf8(CUtil::GetXProperty(item, "X-TOSKAVELIN-THUMBNAIL")), c.thumbnail) << c.file;
        icalcomponent_free(item);
        m_Store.Clear("", false);
    }
}

// Saving twice from one editor must update one item: the second build reuses the UID of the first,
// and the calendars chosen last decide where the item remains.
TEST_F(DialogComponentBuild, StagingWritesToTheChosenCalendars)
{
    CEditorFields& f = *m_Fields;
    f.m_Summary->SetValue("First");
    f.m_CalendarCombo->SetValue("A;B");
    EXPECT_TRUE(f.AddComponent(f.CreateComponent(ICAL_VEVENT_COMPONENT, nullptr)));
    const wxString uid = f.GetID();
    EXPECT_EQ(CalendarsOf(uid), "AB");
    EXPECT_EQ(Calendar("A")->m_WriteCalls, 1);
    EXPECT_EQ(Calendar("B")->m_WriteCalls, 1);

    // Saved again with only B chosen: the same UID, the copy in A goes.
    f.m_Summary->SetValue("Second");
    // "Nowhere" names no calendar and is passed over, since B is left to take the item. The test
    // below covers the case where no name is known.
    f.m_CalendarCombo->SetValue("B;Nowhere");
    EXPECT_TRUE(f.AddComponent(f.CreateComponent(ICAL_VEVENT_COMPONENT, nullptr)));
    EXPECT_EQ(f.GetID(), uid);
    EXPECT_EQ(CalendarsOf(uid), "B");
    ASSERT_EQ(Calendar("A")->m_Removed.size(), 1u);
    EXPECT_EQ(Calendar("B")->m_Written.back().summary, "Second");
}

TEST_F(DialogComponentBuild, StagingWithoutAnyCalendarWarnsAndKeepsTheStore)
{
    CEditorFields& f = *m_Fields;
    f.m_CalendarCombo->SetValue("Nowhere");
    wxString message;
    // Has to exist before AddComponent is called, because the warning is modal and that call does
    // not return until the dialog is ended.
    CModalActor actor([&message](wxDialog* dialog) {
        // A std::function, as a lambda held in auto could not call itself. It walks the whole
        // window tree, so the text is found however deeply the dialog nests its labels.
        std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
            if (auto* text = dynamic_cast<wxStaticText*>(window))
                message += text->GetLabel();
            for (wxWindow* child : window->GetChildren())
                collect(child);
        };
        collect(dialog);
        dialog->EndModal(5100);
    });
    // The false result is what tells the caller that nothing was saved; the store is checked below
    // to be still empty.
    EXPECT_FALSE(f.AddComponent(f.CreateComponent(ICAL_VEVENT_COMPONENT, nullptr)));
    EXPECT_EQ(actor.Opened(), 1);
    EXPECT_TRUE(message.Contains("Unable to find any calendar handlers for the event. The event was not saved."))
        << message;
    EXPECT_EQ(CalendarsOf(f.GetID()), "-");
    EXPECT_TRUE(m_Store.GetAllComponents().empty());
}

TEST_F(DialogComponentBuild, ReadingAStoredItem)
{
    Calendar("A")->SetReadOnly(true);
    Store("UID:read\nDTSTART:20270311T090000Z\nCATEGORIES:Holidays\nCATEGORIES:Work\n"
          "X-TOSKAVELIN-READONLY:1\nX-TOSKAVELIN-DISABLE-DESCRIPTION:1\n"
          "ATTACH:file:/home/me/report.pdf~1a2b",
          "AB");
    CEditorFields& f = *m_Fields;
    // A is read-only, so it is missing from this list and only B can be chosen, although the item
    // lies in both.
    f.m_CalendarCombo->Set(f.GetEnabledCalendars());
    // A later day than the item's start on 11 March, which shows that the given occurrence decides
    // the exception date. Its 9:00 is dropped, as the field holds a date only.
    const wxDateTime occurrence(14, wxDateTime::Mar, 2027, 9, 0);
    f.InitializeFromComponent(m_Store.GetComponent("read"), &occurrence);
    EXPECT_TRUE(f.m_ReadOnlyComponent);
    EXPECT_TRUE(f.m_DeleteEnabled);
    EXPECT_TRUE(f.m_DisableDescription);
    EXPECT_FALSE(f.m_Recurring);
    EXPECT_EQ(f.m_CategoriesCombo->GetValue(), "Holidays;Work") << "every category, so that a save keeps them";
    EXPECT_FALSE(f.m_ReadOnlyCalendar);
    EXPECT_EQ(f.m_CalendarCombo->GetValue(), "B");   // the writable one
    EXPECT_EQ(CDialogComponent::GetDateValue(f.m_ExceptionDate).Format("%Y-%m-%d %H:%M"), "2027-03-14 00:00");
    // The field keeps the full path with the part after the tilde, which a save needs to write the
    // same attachment again; only the label is cut to the plain name.
    EXPECT_EQ(f.m_AttachmentFilename.GetFullPath(), "/home/me/report.pdf~1a2b");
    EXPECT_EQ(f.m_AttachmentAdd->GetLabel(), "report.pdf");
    EXPECT_TRUE(f.m_AttachmentDelete->IsShown());
}

TEST_F(DialogComponentBuild, ReadingPicksTheCalendarAndTheNextOccurrence)
{
    // In the attachment names an unescaped tilde ends the label, and a backslash before a tilde
    // makes it part of the name. So a\~b~c shows as "a~b", and ~hidden, cut at its first
    // character, leaves nothing.
    struct Case
    {
        const char* lines;
        bool calendarReadOnly;
        int selection;
        bool readOnlyCalendar;
        const char* exception;   // the exception date field afterwards
        const char* label;
    } cases[] = {
        // All calendars read-only: nothing chosen, so the item cannot be saved unchosen.
        {"CATEGORIES:Unknown\nATTACH:file:/x/a\\~b~c", true, -1, true, "2027-01-01", "a~b"},
        // Read-only item and calendars: the first calendar.
        {"X-TOSKAVELIN-READONLY:1\nATTACH:file:/x/~hidden", true, 0, true, "2027-01-01", ""},
        // A weekly series from 4 March (a Thursday): the next one from 10 March is 11 March.
        {"RRULE:FREQ=WEEKLY", false, 0, false, "2027-03-11", "Add..."},
        // A series that has ended leaves the field alone.
        {"RRULE:FREQ=WEEKLY;COUNT=1", false, 0, false, "2027-01-01", "Add..."},
    };
    for (const Case& c : cases)
    {
        Calendar("A")->SetReadOnly(c.calendarReadOnly);
        Calendar("B")->SetReadOnly(c.calendarReadOnly);
        Store(std::string("UID:pick\nDTSTART:20270304T090000Z\nDTEND:20270304T100000Z\n") + c.lines, "A");
        // New fields for each round, because flags, labels and dates read from one item would
        // otherwise carry over to the next. The earlier controls stay on the panel under the same
        // ids, so the checks go through the members and not through a search by id.
        CEditorFields fields(m_Panel, m_Context.m_Config.GetCalendars());
        // A known date that no case's series falls on: if it is still there afterwards, reading
        // left the field alone. A new date picker would start at the computer's present day.
        CDialogComponent::SetDateValue(fields.m_ExceptionDate, wxDateTime(1, wxDateTime::Jan, 2027));
        fields.InitializeFromComponent(m_Store.GetComponent("pick"), nullptr);
        EXPECT_EQ(fields.m_CalendarCombo->GetSelection(), c.selection) << c.lines;
        EXPECT_EQ(fields.m_ReadOnlyCalendar, c.readOnlyCalendar) << c.lines;
        EXPECT_EQ(CDialogComponent::GetDateValue(fields.m_ExceptionDate).Format("%Y-%m-%d"), c.exception) << c.lines;
        EXPECT_EQ(fields.m_AttachmentAdd->GetLabel(), c.label) << c.lines;
        // A category the box does not list is put into its text.
        if (wxString(c.lines).Contains("Unknown"))
        {
            EXPECT_EQ(fields.m_CategoriesCombo->GetValue(), "Unknown");
        }
        m_Store.Clear("", false);
    }
}

// Goes through the sources of the zone from the weakest to the strongest: the computer's zone,
// none for an item in UTC, the zone of the first chosen calendar that has one, and the item's own
// zone unless that is UTC.
TEST_F(DialogComponentBuild, TimeZoneForBuilding)
{
    Calendar("B")->SetTimeZone("Europe/Paris");
    CEditorFields& f = *m_Fields;
    // Without a zone of the calendar's the computer's (Helsinki), unless the item was in UTC.
    icaltimezone* local = f.FindCalendarTimezone();
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(icaltimezone_get_location(local), "Europe/Helsinki");
    f.m_ItemInUTC = true;
    EXPECT_EQ(f.FindCalendarTimezone(), nullptr);
    // Put back so that the result below rests on the calendar alone.
    f.m_ItemInUTC = false;
    f.m_CalendarCombo->SetValue("Nowhere;B;A");
    icaltimezone* paris = f.FindCalendarTimezone();
    ASSERT_NE(paris, nullptr);
    EXPECT_STREQ(icaltimezone_get_location(paris), "Europe/Paris");
    // UTC as the item's zone does not count as a choice, so the calendar's Paris still wins; Tokyo
    // below does count and overrides it.
    f.m_TimeZone = icaltimezone_get_utc_timezone();
    EXPECT_EQ(f.FindCalendarTimezone(), paris);
    f.m_TimeZone = CTimeConverter::FindTimeZone("Asia/Tokyo");
    EXPECT_EQ(f.FindCalendarTimezone(), f.m_TimeZone);
    EXPECT_EQ(f.GetEnabledCalendars(), m_Context.m_Config.GetCalendars());
    // A read-only calendar drops out of the names offered, which leaves B alone.
    Calendar("A")->SetReadOnly(true);
    EXPECT_EQ(f.GetEnabledCalendars(), wxArrayString(1, "B"));
}

// The time-zone selector in real windows: its list of zones and their offsets, keeping the map
// and the list in step, searching by typing, writing the zone into its grid row when it closes,
// and the chosen zone's way through the settings file.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <libical/ical.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Dialogs/DialogTimeZoneSelector.h"
#include "Application/Dialogs/TimeZoneMap.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/CalendarHandlerFactory.h"
#include "Application/Settings/Config.h"
#include "DialogTestSupport.h"
#include "TempDir.h"

namespace
{
// Opens the selector over a property grid with one row and checks that the chosen zone ends up in
// that row. Open sets a new selector to the row's current value; SetTimeZone, the list, the map or
// typing then changes the zone, and closing writes it back. The grid's change event is queued and
// reaches m_Changes by way of the frame, so the tests pump events between an action and its
// result. The TimeZoneSelectorText tests need no window, as they call static functions.
class TimeZoneSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Grid", wxPoint(60, 60), wxSize(420, 300));
        // The change event is later expected to carry this id, so the grid has to be created with
        // it.
        m_Grid = new wxPropertyGrid(m_Frame, CDialogTimeZoneSelector::c_GridId);
        m_Row = m_Grid->Append(new wxTimeZoneProperty("Time zone", "Time zone", "Europe/Berlin"));
        // The parts are copied because the event ends with the handler. The cast gives null if the
        // sender is no property grid, which the comparison with m_Grid would then show.
        m_Frame->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
            m_Changes.push_back({event.GetId(), dynamic_cast<wxPropertyGrid*>(event.GetEventObject()), event.GetProperty(),
                                 event.GetPropertyValue().GetString()});
        });
        EXPECT_TRUE(ShowActive(m_Frame));
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        PumpEvents(20);
    }
    // The row is read here, so a test that wants another starting zone sets the row's value first.
    // A top-level window deletes itself some time after Close or Destroy, so the pointer must not
    // be used once events have been pumped after either.
    CDialogTimeZoneSelector* Open()
    {
        auto* selector = new CDialogTimeZoneSelector(m_Grid, m_Row);
        selector->SetTimeZone(m_Row->GetValueAsString());
        EXPECT_TRUE(ShowActive(selector));
        return selector;
    }
    // This is the whole entry, such as "Asia/Tokyo - [+9:00]", which is why the tests compare only
    // its beginning.
    static wxString Selected(CDialogTimeZoneSelector* selector)
    {
        return selector->GetList()->GetStringSelection();
    }

    struct Change
    {
        int id;
        wxPropertyGrid* grid;
        wxPGProperty* row;
        wxString value;
    };

    CDialogTestContext m_Context;
    wxFrame* m_Frame = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
    wxPGProperty* m_Row = nullptr;
    std::vector<Change> m_Changes;
};

// Gives the first entry with this beginning, minding case, or -1. Adding " - [" to a name makes it
// match that zone alone; a bare name also matches longer names that begin with it.
int IndexOf(const wxArrayString& entries, const wxString& start)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].StartsWith(start))
            return int(i);
    return -1;
}
}   // namespace

// The sign comes from the seconds, not from the hours: -1800 has 0 whole hours and still reads
// "-0:30". Seconds short of a minute are dropped towards zero, so 3599 gives "+0:59" and -45 gives
// "-0:00".
TEST(TimeZoneSelectorText, FormatsOffsetsInHoursAndMinutes)
{
    struct Case
    {
        int seconds;
        const char* text;
    } cases[] = {{19800, "+5:30"}, {0, "+0:00"}, {-12600, "-3:30"}, {-1800, "-0:30"},
                 {46800, "+13:00"}, {3599, "+0:59"}, {-45, "-0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(CDialogTimeZoneSelector::FormatOffset(c.seconds), c.text) << c.seconds;
}

// An entry covers both halves of the year, not just the date passed: Sydney is at +11:00 in late
// December, yet its entry names +10:00 too. The smaller offset goes by value, so St_Johns begins
// with -3:30.
TEST(TimeZoneSelectorText, ListsEveryZoneSortedAfterLocalWithItsOffsets)
{
    // A fixed date keeps the expected offsets from depending on the day the test runs.
    const wxArrayString entries = CDialogTimeZoneSelector::BuildChoices(wxDateTime(28, wxDateTime::Dec, 2026));
    icalarray* builtin = icaltimezone_get_builtin_timezones();
    ASSERT_EQ(entries.size(), builtin->num_elements + 1);
    EXPECT_EQ(entries[0], "Local");
    // Starts at 2 because "Local" stands first whatever its place in the alphabet. The strict
    // comparison also rules out a zone listed twice.
    for (size_t i = 2; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1], entries[i]);
    for (size_t i = 0; i < builtin->num_elements; ++i)
    {
        // libical gives the name as UTF-8 bytes, hence the conversion before the comparison.
        const wxString location =
            wxString::FromUTF8(icaltimezone_get_location(static_cast<icaltimezone*>(icalarray_element_at(builtin, i))));
        EXPECT_GE(IndexOf(entries, location + " - ["), 1) << location;
    }
    // One offset without daylight saving time, two (the smaller first) with it, in either
    // hemisphere.
    for (const char* entry : {"Asia/Tokyo - [+9:00]", "Europe/Helsinki - [+2:00/+3:00]",
                              "America/St_Johns - [-3:30/-2:30]", "Australia/Sydney - [+10:00/+11:00]",
                              "Asia/Kolkata - [+5:30]", "Africa/Abidjan - [+0:00]"})
        EXPECT_NE(entries.Index(entry), wxNOT_FOUND) << entry;
    // The same list for every selector of the run.
    EXPECT_EQ(&CDialogTimeZoneSelector::GetChoices(), &CDialogTimeZoneSelector::GetChoices());
}

// The list is sorted, so of several equal matches the first in the alphabet wins: "+5:30" stands
// in the entries of both Asia/Colombo and Asia/Kolkata and finds Colombo. Empty text finds
// nothing, although it is a part of every entry.
TEST(TimeZoneSelectorText, SearchPicksTheFirstZoneThatMatches)
{
    const wxArrayString entries = CDialogTimeZoneSelector::BuildChoices(wxDateTime(28, wxDateTime::Dec, 2026));
    struct Case
    {
        const char* text;
        const char* found;   // the entry it picks begins so; null for none
    } cases[] = {
        {"helsinki", "Europe/Helsinki - ["},   // a part of the name, ignoring case
        {"new york", "America/New_York - ["},  // a blank stands for "_"
        {"  Tokyo ", "Asia/Tokyo - ["},        // blanks round it do not count
        {"europe/b", "Europe/Belfast"},        // the whole name's beginning
        {"+5:30", "Asia/Colombo - ["},         // anywhere in an entry: its offset
        {"zzzz", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        const int found = CDialogTimeZoneSelector::Search(entries, c.text);
        if (!c.found)
            EXPECT_EQ(found, -1) << c.text;
        else
        {
            ASSERT_GE(found, 0) << c.text;
            // Europe/Belfast is not in every tz database: then Europe/Belgrade comes first.
            if (wxString(c.found) == "Europe/Belfast" && IndexOf(entries, "Europe/Belfast") < 0)
                EXPECT_TRUE(entries[found].StartsWith("Europe/Belgrade")) << entries[found];
            else
                EXPECT_TRUE(entries[found].StartsWith(c.found)) << c.text << " found " << entries[found];
        }
    }
}

// A value that names no zone is no error. The selector falls back to "Local", and the map then
// shows no selection.
TEST_F(TimeZoneSelectorTest, OpensOnTheRowsZoneOrOnLocalWithTheWholeMap)
{
    struct Case
    {
        const char* value;
        const char* selected;   // the entry selected begins so
        bool zoomed;
    } cases[] = {{"Europe/Berlin", "Europe/Berlin - [", true},
                 {"", "Local", false},
                 {"Nowhere/Atlantis", "Local", false},
                 {"Lokal", "Local", false}};
    for (const Case& c : cases)
    {
        // Has to come before Open, which takes the zone from the row.
        m_Row->SetValue(wxVariant(wxString(c.value)));
        CDialogTimeZoneSelector* selector = Open();
        EXPECT_TRUE(Selected(selector).StartsWith(c.selected)) << c.value << ": " << Selected(selector);
        EXPECT_EQ(selector->GetMap()->IsZoomed(), c.zoomed) << c.value;
        const int city = selector->GetMap()->GetSelectedCity();
        if (c.zoomed)
        {
            ASSERT_GE(city, 0);
            EXPECT_EQ(selector->GetMap()->GetCities()[city]->strName, c.value);
        }
        else
            EXPECT_EQ(city, -1) << c.value;
        // Destroy sends no close event, unlike Close. Pumping then lets the window go before the
        // next case opens another.
        selector->Destroy();
        PumpEvents(20);
    }
}

TEST_F(TimeZoneSelectorTest, MapAndListFollowEachOther)
{
    CDialogTimeZoneSelector* selector = Open();
    CTimeZoneMap* map = selector->GetMap();
    // A click next to a city selects that city's entry.
    map->SelectCity("Asia/Tokyo");
    const CityPos& tokyo = *map->GetCities()[map->GetSelectedCity()];
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    // The map is zoomed here, so subtracting the offset is enough and the press lies exactly 2 and
    // 1 map pixels off the city.
    down.SetPosition(wxPoint(tokyo.x + 2, tokyo.y + 1) - map->GetZoomOffset());
    down.m_leftDown = true;
    map->GetEventHandler()->ProcessEvent(down);
    // The release has no position set, so the pick has to come from where the button went down.
    wxMouseEvent up(wxEVT_LEFT_UP);
    map->GetEventHandler()->ProcessEvent(up);
    PumpEvents(30);
    EXPECT_TRUE(Selected(selector).StartsWith("Asia/Tokyo - [")) << Selected(selector);

    // Choosing an entry of the list moves and zooms the map onto its city...
    wxChoice* list = selector->GetList();
    // FindString takes the bare zone name and gives the entry's index. SetSelection sends no
    // wxEVT_CHOICE by itself, so the event a user's choice would cause is built by hand.
    list->SetSelection(selector->FindString("America/Chicago"));
    wxCommandEvent chosen(wxEVT_CHOICE, list->GetId());
    chosen.SetEventObject(list);
    chosen.SetInt(list->GetSelection());
    list->GetEventHandler()->ProcessEvent(chosen);
    // Nothing is pumped before this check: the map follows the list within the handler, while the
    // list follows the map through a queued event.
    ASSERT_GE(map->GetSelectedCity(), 0);
    EXPECT_EQ(map->GetCities()[map->GetSelectedCity()]->strName, "America/Chicago");
    EXPECT_TRUE(map->IsZoomed());
    // ...and "Local" shows the whole map with nothing selected.
    list->SetSelection(0);
    chosen.SetInt(0);
    list->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(map->GetSelectedCity(), -1);
    EXPECT_FALSE(map->IsZoomed());
    selector->Destroy();
}

TEST_F(TimeZoneSelectorTest, TypingInTheSearchFieldPicksAZoneAndEnterWritesIt)
{
    CDialogTimeZoneSelector* selector = Open();
    // The weak reference turns null when the window is deleted, so it can still be asked after the
    // raw pointer has gone stale.
    wxWeakRef<CDialogTimeZoneSelector> alive(selector);
    // Keys sent before the field has the focus would land elsewhere and the search would miss
    // letters.
    ASSERT_TRUE(PumpUntil([&] { return selector->GetSearch()->HasFocus(); })) << "the search field has the focus first";
    // Six letters of "Kolkata" are enough, since a part of the name matches in any case.
    for (guint key : {GDK_KEY_k, GDK_KEY_o, GDK_KEY_l, GDK_KEY_k, GDK_KEY_a, GDK_KEY_t})
        SendKey(selector, key);
    PumpEvents(30);
    EXPECT_TRUE(Selected(selector).StartsWith("Asia/Kolkata - [")) << Selected(selector);
    ASSERT_GE(selector->GetMap()->GetSelectedCity(), 0);
    EXPECT_EQ(selector->GetMap()->GetCities()[selector->GetMap()->GetSelectedCity()]->strName, "Asia/Kolkata");
    SaveShot(selector, "timezone-selector-search");
    SendKey(selector, GDK_KEY_Return);
    PumpEvents(50);
    EXPECT_FALSE(alive) << "Enter closes the selector";
    EXPECT_EQ(m_Row->GetValueAsString(), "Asia/Kolkata");
}

// All three ways of closing keep the zone; Escape does not cancel. "Local" is written as that
// word, not as empty text.
TEST_F(TimeZoneSelectorTest, ClosingWritesTheZoneIntoTheRowAndReportsTheChange)
{
    struct Case
    {
        const char* pick;      // the entry chosen
        const char* written;   // what the row then holds
        int how;               // 0 the close box, 1 Escape, 2 a double click on the map
    } cases[] = {{"Asia/Tokyo", "Asia/Tokyo", 0}, {"Local", "Local", 1}, {"Europe/Paris", "Europe/Paris", 2}};
    // The row keeps its value from one case to the next, going from Berlin to Tokyo, Local and
    // Paris, so each case brings a real change.
    for (const Case& c : cases)
    {
        m_Changes.clear();
        CDialogTimeZoneSelector* selector = Open();
        wxWeakRef<CDialogTimeZoneSelector> alive(selector);
        selector->SetTimeZone(c.pick);
        if (c.how == 0)
            selector->Close();
        else if (c.how == 1)
        {
            // The key needs the selector to be the active window, so it is raised and given time
            // to become so.
            selector->Raise();
            PumpEvents(50);
            SendKey(selector, GDK_KEY_Escape);
        }
        else
        {
            // The map answers with an event to its parent, so this way of closing passes through
            // the queue before the selector acts on it.
            wxMouseEvent twice(wxEVT_LEFT_DCLICK);
            selector->GetMap()->GetEventHandler()->ProcessEvent(twice);
        }
        EXPECT_TRUE(m_Changes.empty()) << "the change is queued";
        PumpEvents(50);
        EXPECT_FALSE(alive) << c.pick;
        EXPECT_EQ(m_Row->GetValueAsString(), c.written);
        // Exactly one event: a second one would make the owner handle the same change twice.
        ASSERT_EQ(m_Changes.size(), 1u) << c.pick;
        EXPECT_EQ(m_Changes[0].id, CDialogTimeZoneSelector::c_GridId);
        EXPECT_EQ(m_Changes[0].grid, m_Grid);
        EXPECT_EQ(m_Changes[0].row, m_Row);
        EXPECT_EQ(m_Changes[0].value, c.written);
    }
}

TEST_F(TimeZoneSelectorTest, ARowThatWentWithItsGridIsNotWritten)
{
    CDialogTimeZoneSelector* selector = Open();
    // Clear deletes the property, so m_Row points at nothing from here on and must not be read.
    // The absence of change events is what is left to check.
    m_Grid->Clear();   // the owner rebuilt its grid: the row is gone
    selector->SetTimeZone("Asia/Tokyo");
    selector->Close();
    PumpEvents(30);
    EXPECT_TRUE(m_Changes.empty());
}

// The zone goes from the file to the row, through the selector, back to the file and out again.
// Both loads use one factory, so zones[0] is the name first read and zones[1] the one read after
// saving.
TEST_F(TimeZoneSelectorTest, TheChosenZoneRoundTripsThroughTheSettingsFile)
{
    CTempDir dir;
    const wxString path = dir.File("furmxrccyz1.ini");
    CTempDir::WriteFile(path, "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Work\nPlugin=iCalendar Format\n"
                              "TimeZone=Europe/Berlin\n");
    // Stands in for the real factory and only notes the zone of each calendar entry. It returns
    // false because it makes no handler.
    struct CFactory : public CCalendarHandlerFactory
    {
        bool CreateHandler(const CalendarEntry& entry) override
        {
            zones.push_back(entry.timeZone);
            return false;
        }
        wxArrayString GetSourceTypeNames() override { return wxArrayString(1, "iCalendar Format"); }
        wxString GetSourceType(CCalendarHandler*) override { return "iCalendar Format"; }
        std::vector<wxString> zones;
    } factory;
    // CConfig is used here with this global wxConfig object in place, so it is set before the
    // CConfig is built and removed only after the block has ended.
    wxConfigBase::Set(CConfig::CreateFileConfig(path));
    {
        CConfig config(false);
        config.SetCalendarHandlerFactory(&factory);
        config.Load(false);
        ASSERT_EQ(factory.zones, std::vector<wxString>{"Europe/Berlin"});
        m_Row->SetValue(wxVariant(factory.zones[0]));

        CDialogTimeZoneSelector* selector = Open();
        EXPECT_TRUE(Selected(selector).StartsWith("Europe/Berlin - ["));
        selector->SetTimeZone("Pacific/Auckland");
        selector->Close();
        // The row gets the new zone only when the selector closes, so events are pumped before it
        // is read below.
        PumpEvents(30);

        CCalendarArray items;
        items.push_back(std::make_unique<CalendarItem>());
        items.back()->name = "Work";
        items.back()->timeZone = m_Row->GetValueAsString();
        config.SaveCalendars(items);
        // Writes the settings out, since the second load is to read them from the disk.
        ASSERT_TRUE(config.Flush());
    }
    // Set returns the object that was current until now, and the caller has to delete it.
    delete wxConfigBase::Set(nullptr);
    // A new object reads the file afresh; the old one could answer from memory even if nothing had
    // been written.
    wxConfigBase::Set(CConfig::CreateFileConfig(path));
    {
        CConfig config(false);
        config.SetCalendarHandlerFactory(&factory);
        config.Load(false);
    }
    delete wxConfigBase::Set(nullptr);
    ASSERT_EQ(factory.zones.size(), 2u);
    EXPECT_EQ(factory.zones[1], "Pacific/Auckland");
    // The converter's zones have to be loaded before a name can be looked up, and Clear releases
    // them again.
    CTimeConverter::Initialize();
    EXPECT_NE(CTimeConverter::FindTimeZone(factory.zones[1]), nullptr) << "the stored name is a zone";
    CTimeConverter::Clear();
}

// Only whether each control can be reached is checked, not the order. The search field counts
// through its focus at the start.
TEST_F(TimeZoneSelectorTest, TabReachesTheMapTheSearchFieldAndTheList)
{
    CDialogTimeZoneSelector* selector = Open();
    ASSERT_TRUE(PumpUntil([&] { return selector->GetSearch()->HasFocus(); }));
    std::vector<wxWindow*> reached;
    // The focus is looked at before each Tab, so six passes see the starting control and the stops
    // after five Tabs, which leaves room for stops at other controls or a second round.
    for (int i = 0; i < 6; ++i)
    {
        // The focused native widget may be a part inside a control, such as the search field's
        // text entry, so Inside is asked instead of comparing for equality. A control met again is
        // not added twice.
        for (wxWindow* control : {static_cast<wxWindow*>(selector->GetMap()), static_cast<wxWindow*>(selector->GetSearch()),
                                  static_cast<wxWindow*>(selector->GetList())})
            if (Inside(FocusedWidget(selector), control))
                if (std::find(reached.begin(), reached.end(), control) == reached.end())
                    reached.push_back(control);
        if (Inside(FocusedWidget(selector), selector->GetMap()))
            SaveShot(selector, "timezone-selector-map-focus");
        SendKey(selector, GDK_KEY_Tab);
        PumpEvents(30);
    }
    EXPECT_EQ(reached.size(), 3u) << "the map, the search field and the list each take the focus";
    selector->Destroy();
}

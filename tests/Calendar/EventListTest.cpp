// The event list's entries and rows: days, headers, times of events that cross midnight under
// each grouping, order, past entries and the redraw when an event ends.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Calendar/ItemListEvent.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Model/Util.h"
#include "ListFixture.h"
#include "LogCapture.h"
#include "TestSkin.h"

namespace
{
class EventListTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        m_Clock.Set(LocalTime(2026, 12, 23, 10, 30));   // a Wednesday
        m_SavedTimeFormat = CUtil::GetDateTextSettings().timeFormat;
        CUtil::GetDateTextSettings().timeFormat = "%H:%M";
        for (size_t kind = 0; kind < EVENTLIST_ITEM_LAST; ++kind)
        {
            auto* row = new CItemGroupItem(&m_Skin, nullptr, kind);
            row->SetID(kind == EVENTLIST_ITEM_EMPTY ? "empty" : (kind % 2 ? "header" : "item"));
            m_List.SetGroupItem(kind, row);
        }
    }
    void TearDown() override
    {
        CUtil::GetDateTextSettings().timeFormat = m_SavedTimeFormat;
        ListFixture::TearDown();
    }

    void Add(const std::string& lines) { StageAndFlush(Event(lines), Calendars("A"), ADD_WRITE | ADD_OVERWRITE); }
    CConfig& Settings() { return m_Context.m_Config; }

    // The rows after a rebuild: "H:" header text, "I:" item text, "E:" the empty row.
    std::vector<std::string> Rows()
    {
        m_List.Create(false);
        std::vector<std::string> rows;
        for (const auto& row : m_List.GetGroupItems())
        {
            const char* tag = row->GetIndex() == EVENTLIST_ITEM_EMPTY ? "E:" : (row->GetIndex() % 2 ? "H:" : "I:");
            // The calendar's texts are isolated runs; the marks are checked on their own.
            rows.push_back(tag + CUtil::StripBidiControls(row->GetText()).utf8_string());
        }
        return rows;
    }

    CTestSkin m_Skin;
    CItemListEvent m_List{&m_Skin, nullptr};
    wxString m_SavedTimeFormat;
};

const char c_LateShow[] = "UID:late\nSUMMARY:Late show\nDTSTART:20261227T220000\nDTEND:20261228T020000";
}   // namespace

TEST_F(EventListTest, AnEventAcrossMidnightUnderEachGroupingAndFirstWeekday)
{
    Add(c_LateShow);
    struct Case
    {
        int grouping;
        int firstWeekday;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {GROUP_FORMAT_NONE, 1,
         {"H:Sunday", "I:22:00 - 23:59 Late show", "H:Monday next week", "I:00:00 - 02:00 Late show"}},
        {GROUP_FORMAT_NONE, 0,
         {"H:Sunday next week", "I:22:00 - 23:59 Late show", "H:Monday next week", "I:00:00 - 02:00 Late show"}},
        {GROUP_FORMAT_START_END, 1, {"H:Sunday - Monday next week", "I:22:00 - 02:00 Late show"}},
        {GROUP_FORMAT_START_END, 0, {"H:Sunday next week - Monday next week", "I:22:00 - 02:00 Late show"}},
        {GROUP_FORMAT_DURATION, 1, {"H:Sunday (2 days)", "I:22:00 - 02:00 Late show"}},
        {GROUP_FORMAT_DURATION, 0, {"H:Sunday next week (2 days)", "I:22:00 - 02:00 Late show"}},
    };
    for (const Case& c : cases)
    {
        Settings().EventListGroupMultidayEvents.Set(wxString(), wxString(), c.grouping);
        Settings().FirstWeekday.Set(wxString(), wxString(), c.firstWeekday);
        EXPECT_EQ(Rows(), c.rows) << "grouping " << c.grouping << ", first weekday " << c.firstWeekday;
    }
}

TEST_F(EventListTest, TodayAcrossMidnightWithoutGroupingAndWithDuration)
{
    Add("UID:tonight\nSUMMARY:Tonight\nDTSTART:20261223T220000\nDTEND:20261224T020000\nLOCATION:Club");
    Settings().EventListGroupMultidayEvents.Set(wxString(), wxString(), GROUP_FORMAT_NONE);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Today", "I:22:00 - 23:59 Tonight (Club)", "H:Tomorrow",
                                                "I:00:00 - 02:00 Tonight (Club)"}));
    // Without grouping the first day's entry becomes past at the end of that day.
    ASSERT_EQ(m_List.GetEntries().size(), 2u);
    EXPECT_EQ(m_List.GetEntries()[0]->pastTime, LocalTime(2026, 12, 23, 23, 59, 59));
    Settings().EventListGroupMultidayEvents.Set(wxString(), wxString(), GROUP_FORMAT_DURATION);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Today (2 days)", "I:22:00 - 02:00 Tonight (Club)"}));
    EXPECT_EQ(m_List.Get("count"), "1");
}

TEST_F(EventListTest, EveryEventRowGetsItsEventsTooltip)
{
    Add(c_LateShow);
    Settings().EventListGroupMultidayEvents.Set(wxString(), wxString(), GROUP_FORMAT_NONE);
    Rows();
    m_List.AddTooltips();
    EXPECT_TRUE(m_Context.m_Tooltips.empty());   // no tooltip window
    m_Context.m_HasTooltipWindow = true;
    m_List.AddTooltips();
    EXPECT_EQ(m_Context.m_Tooltips, (std::vector<wxString>{"late 2026-12-27", "late 2026-12-28"}));
    EXPECT_EQ(m_List.GetTooltipCount(), 2u);
}

// Grouped by span, a day's events of one span stay under one header even when an event of
// several days starts between them: no second "Tomorrow" header below the first.
TEST_F(EventListTest, EachSpanOfDaysHasOneHeaderOnItsDay)
{
    Settings().EventListGroupMultidayEvents.Set(wxString(), wxString(), GROUP_FORMAT_DURATION);
    Add("UID:b\nSUMMARY:Breakfast\nDTSTART:20261224T080000\nDTEND:20261224T090000");
    Add("UID:t\nSUMMARY:Trip\nDTSTART:20261224T100000\nDTEND:20261225T120000");
    Add("UID:l\nSUMMARY:Lunch\nDTSTART:20261224T130000\nDTEND:20261224T140000");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Tomorrow", "I:08:00 - 09:00 Breakfast", "I:13:00 - 14:00 Lunch",
                                                "H:Tomorrow (2 days)", "I:10:00 - 12:00 Trip"}));
}

TEST_F(EventListTest, AnAllDayEntryAndTheOrderOfOneDay)
{
    Add("UID:day\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20261224\nDTEND;VALUE=DATE:20261225");
    Add("UID:b\nSUMMARY:beta\nDTSTART:20261224T090000\nDTEND:20261224T100000");
    Add("UID:a\nSUMMARY:Alpha\nDTSTART:20261224T090000\nDTEND:20261224T100000");
    Add("UID:c\nSUMMARY:Coffee\nDTSTART:20261224T080000");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Tomorrow", "I:Holiday", "I:08:00 Coffee",
                                                "I:09:00 - 10:00 Alpha", "I:09:00 - 10:00 beta"}));
    const SortableEventItem* holiday = m_List.GetEntries()[0].get();
    EXPECT_EQ(holiday->end, LocalTime(2026, 12, 24));
    EXPECT_EQ(holiday->pastTime, LocalTime(2026, 12, 25));
    EXPECT_EQ(holiday->time, 0);
    EXPECT_TRUE(holiday->bAllDay);

    Settings().EventListReverseSorting.Set(wxString(), wxString(), true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Tomorrow", "I:09:00 - 10:00 beta", "I:09:00 - 10:00 Alpha",
                                                "I:08:00 Coffee", "I:Holiday"}));
}

TEST_F(EventListTest, EmptyDaysPastEventsAndTheEmptyRow)
{
    m_List.SetEmptyItemText("Nothing planned");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"E:Nothing planned"}));
    EXPECT_EQ(m_List.GetSmartHideStatus(), SMART_HIDE_YES);

    Settings().EventListShowFutureEvents.Set(wxString(), wxString(), 2);
    Settings().EventListShowEmptyDays.Set(wxString(), wxString(), true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Today", "H:Tomorrow", "H:Friday"}));
    EXPECT_EQ(m_List.Get("count"), "3");

    Settings().EventListShowEmptyDays.Set(wxString(), wxString(), false);
    Add("UID:early\nSUMMARY:Early\nDTSTART:20261223T080000\nDTEND:20261223T090000");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"H:Today", "I:08:00 - 09:00 Early"}));
    EXPECT_TRUE(m_List.GetEntries()[0]->bPassed);
    Settings().EventListHidePastEvents.Set(wxString(), wxString(), true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"E:Nothing planned"}));

    // Today only: no headers, and an empty day keeps the empty row away without a row of its own.
    Settings().EventListHidePastEvents.Set(wxString(), wxString(), false);
    m_List.ShowTodayOnly(true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"I:08:00 - 09:00 Early"}));
}

TEST_F(EventListTest, AnEventThatEndsAsksOnceForAFullRedraw)
{
    Add("UID:meeting\nSUMMARY:Meeting\nDTSTART:20261223T110000\nDTEND:20261223T113000");
    Rows();
    EXPECT_EQ(m_List.OnTimer(), EVENT_RESULT_NONE);
    m_Clock.Set(LocalTime(2026, 12, 23, 11, 31));
    EXPECT_EQ(m_List.OnTimer(), EVENT_RESULT_REDRAW_EVERYTHING);
    CLogCapture log;
    EXPECT_EQ(m_List.OnTimer(), EVENT_RESULT_NONE);
    EXPECT_TRUE(log.Contains("Redraw loop detected. Last redraw time is less than minute old."));
    // After a calendar was cleared the list waits five minutes.
    m_List.ClearEvents("Other");
    m_Clock.Set(LocalTime(2026, 12, 23, 11, 35));
    EXPECT_EQ(m_List.OnTimer(), EVENT_RESULT_NONE);
}

TEST_F(EventListTest, AppearanceKeysReachTheirKinds)
{
    // The skin reader gives each kind its appearance; scripts then change it by key.
    m_List.GetAppearance().AddAppearanceItem(EVENTLIST_ITEM_PAST_HEADER, new AppearanceItem);
    m_List.GetAppearance().AddAppearanceItem(EVENTLIST_ITEM_HEADER, new AppearanceItem);
    m_List.Set("PastHeader.color", "#ff0000");
    m_List.Set("header.color", "#00ff00");
    m_List.Set("empty.text", "No events");
    EXPECT_EQ(m_List.Get("pastheader.COLOR"), "#ff0000");
    EXPECT_EQ(m_List.Get("header.color"), "#00ff00");
    EXPECT_EQ(m_List.Get("Empty.Text"), "No events");
    EXPECT_EQ(m_List.GetEmptyItemText(), "No events");
}

// A summary that starts with a right-to-left override, and a location that opens an isolate it
// never closes, stay inside runs of their own: the row keeps the times first, in their order,
// and its closing bracket after the location.
TEST_F(EventListTest, CalendarTextsAreIsolatedRunsInTheRow)
{
    Add("UID:rlo\nSUMMARY:\xE2\x80\xAEOverride\nDTSTART:20261223T110000\nDTEND:20261223T120000\n"
        "LOCATION:\xE2\x81\xA7Hall");
    m_List.Create(false);
    const wxString F(wxUniChar(0x2068)), P(wxUniChar(0x2069)), RLO(wxUniChar(0x202E)), RLI(wxUniChar(0x2067));
    std::vector<wxString> items;
    for (const auto& row : m_List.GetGroupItems())
        if (!row->GetItemID().empty())
            items.push_back(row->GetText());
    EXPECT_EQ(items, (std::vector<wxString>{"11:00 - 12:00 " + F + RLO + "Override" + P + " (" + F + RLI + "Hall" + P +
                                            P + ")"}));
}

// A day of 5,000 events: all are counted, but only the entries that can become rows get their
// texts made, and the rows are the day's first.
TEST_F(EventListTest, ADayOfThousandsOfEventsMakesTextsOnlyForTheRowsThatCanBeShown)
{
    for (int i = 0; i < 5000; ++i)
    {
        char lines[160];
        // Each a second later than the one before, from 08:00:00.
        std::snprintf(lines, sizeof lines, "UID:e%d\nSUMMARY:Event %d\nDTSTART:20261224T%02d%02d%02d\n", i, i,
                      8 + i / 3600, i / 60 % 60, i % 60);
        (void)m_Store.AddComponent(Event(lines), Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    }
    bool success = false;
    (void)m_Store.FlushComponents(success);
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(m_List.Get("count"), "5000");
    const auto& entries = m_List.GetEntries();
    const size_t made = size_t(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e->bTextMade; }));
    EXPECT_EQ(made, CItemList::RowLimit() - 1);   // every row but the day's header shows an entry
    EXPECT_LE(rows.size(), CItemList::RowLimit());
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "H:Tomorrow");
    EXPECT_EQ(rows[1], "I:08:00 Event 0");
    EXPECT_EQ(rows[2], "I:08:00 Event 1");
}

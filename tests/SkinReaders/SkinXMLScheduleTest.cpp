// Schedule and day bar elements of XML skins: what an absent or empty area leaves, how the item
// lists of an area are collected, the event template, and the day bar's layout, switches and
// margins with their warnings.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Application/Calendar/ItemDayBar.h"
#include "Application/Calendar/ItemSchedule.h"
#include "Application/Windows/WindowContainer.h"
#include "SkinXMLFixture.h"

namespace
{
// Builds a window "W" from a snippet of skin XML and checks what its schedule or day bar holds
// afterwards, through getters, settings read as text with Get, and the item lists of the areas.
// Two parameterised suites run one test body over a table of cases, and a plain test counts the
// collected lists. Window loads the skin and creates the window, then First casts that window's
// first item to the expected class, so a snippet puts the item under test first. The pointers from
// First are borrowed from the window, which has to stay in scope while they are used.
class SkinXMLScheduleTest : public SkinXMLWindowFixture
{
protected:
    std::unique_ptr<CWindowContainer> Window(const std::string& items)
    {
        // The items are pasted in as they stand, so they have to be well-formed XML with quoted
        // attributes.
        CSkinXML& skin = Load("<window id=\"W\">" + items + "</window>");
        // CreateWindow hands over a raw pointer that the caller owns; it is null when no window
        // was built.
        return std::unique_ptr<CWindowContainer>(skin.CreateWindow("W"));
    }
    template <typename T> static T* First(const std::unique_ptr<CWindowContainer>& window)
    {
        // A missing window, a window without items and an item of another class all end in
        // nullptr, which the ASSERT_TRUE of the tests catches before the pointer is used.
        return window && !window->GetItems().empty() ? dynamic_cast<T*>(window->GetItems()[0].get()) : nullptr;
    }
    static size_t Count(CItemSchedule* schedule, eSchedule kind)
    {
        // A kind without a list can come back as null, so a missing list and an empty one both
        // count as 0.
        CItemArray* items = schedule->GetItems(kind);
        return items ? items->size() : 0;
    }
};

struct ScheduleCase
{
    // Becomes part of the test's name through the lambda of the suite, so it has to be unique
    // there and made of letters and digits.
    const char* name;
    const char* xml;
    // Area and setting joined by a dot, or the bare setting for one of the schedule itself, such
    // as "daycount".
    const char* key;
    // Compared as text in the stored form: textmargins "2,3" is filled up with zeros and has to
    // read "2,3,0,0".
    const char* value;
};

class SkinXMLScheduleKeys : public SkinXMLScheduleTest, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(SkinXMLScheduleKeys, ReadsTheSetting)
{
    const ScheduleCase& c = GetParam();
    std::unique_ptr<CWindowContainer> window = Window(c.xml);
    auto* schedule = First<CItemSchedule>(window);
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->Get(c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinXMLScheduleKeys,
    ::testing::Values(
        // Without an area the item keeps its own starting values, which differ from an empty area's.
        ScheduleCase{"NoWeekdayArea", "<schedule id=\"s\"/>", "weekdayarea.h", "20"},
        ScheduleCase{"EmptyWeekdayArea", "<schedule id=\"s\"><weekdayarea/></schedule>", "weekdayarea.h", "30"},
        ScheduleCase{"DayCountAbsent", "<schedule id=\"s\"/>", "daycount", "1"},
        ScheduleCase{"DayCountSeven", "<schedule id=\"s\" daycount=\"7\"/>", "daycount", "7"},
        ScheduleCase{"DurationZero", "<schedule id=\"s\"><timearea duration=\"0\"/></schedule>", "timearea.duration", "1"},
        ScheduleCase{"AllDayMaxTakesEventMax",
                     "<schedule id=\"s\"><alldayarea eventmaxheight=\"16\" maxheight=\"\"/></schedule>",
                     "alldayarea.maxheight", "16"},
        ScheduleCase{"OlderSpellingOfShowAlways", "<schedule id=\"s\" showscrollbaraways=\"1\"/>", "showscrollbaralways",
                     "1"},
        ScheduleCase{"AutoscrollOff", "<schedule id=\"s\" autoscroll=\"0\"/>", "autoscroll", "0"},
        ScheduleCase{"TextMargins", "<schedule id=\"s\"><eventarea textmargins=\"2,3\"/></schedule>",
                     "eventarea.textmargins", "2,3,0,0"}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

TEST_F(SkinXMLScheduleTest, CollectsTheItemListsOfTheAreas)
{
    std::unique_ptr<CWindowContainer> window = Window(
        "<schedule id=\"s\">"
        "<timearea><normalitems><text element=\"f\"/></normalitems><normalitems><time element=\"f\"/></normalitems>"
        "</timearea>"
        "<currenttime><image element=\"e\"/><normalitems><text element=\"f\"/></normalitems></currenttime>"
        "<gridarea><odditems><image element=\"e\"/></odditems><eventodayitems><image element=\"e\"/></eventodayitems>"
        "</gridarea>"
        "<eventarea/><unknown/></schedule>");
    auto* schedule = First<CItemSchedule>(window);
    ASSERT_TRUE(schedule);
    // Lists with the same tag in one area are joined: one text and one time give 2. If the second
    // replaced the first, this would be 1.
    EXPECT_EQ(Count(schedule, SCHEDULE_TIMES_NORMAL), 2u);
    // The image directly inside currenttime and the text inside its normalitems do not add up: one
    // item is in the list, not two.
    EXPECT_EQ(Count(schedule, SCHEDULE_CURRENT_TIME), 1u);
    EXPECT_EQ(Count(schedule, SCHEDULE_GRID_ODD_NORMAL), 1u);
    // The tag eventodayitems reads as "even" plus "today", so it fills this list and leaves the
    // normal one for even rows empty.
    EXPECT_EQ(Count(schedule, SCHEDULE_GRID_EVEN_TODAY), 1u);
    EXPECT_EQ(Count(schedule, SCHEDULE_GRID_EVEN_NORMAL), 0u);
    // An event area without an element still gives the template.
    EXPECT_EQ(Count(schedule, SCHEDULE_EVENT), 1u);
}

// A case states every expected value, so one that changes a single setting also shows that the
// others keep their defaults.
struct DayBarCase
{
    const char* name;
    const char* xml;
    eDayLayout layout;
    bool ampm, showText;
    const char* timeMargins;
    const char* warning;   // a logged warning, or ""
};

class SkinXMLDayBar : public SkinXMLScheduleTest, public ::testing::WithParamInterface<DayBarCase>
{
};

TEST_P(SkinXMLDayBar, ReadsLayoutSwitchesAndMargins)
{
    const DayBarCase& c = GetParam();
    // Has to exist before the window is built, because the layout and margin warnings are raised
    // during the build.
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(c.xml);
    log.Flush();
    auto* bar = First<CItemDayBar>(window);
    ASSERT_TRUE(bar);
    EXPECT_EQ(int(bar->GetLayout()), int(c.layout));
    EXPECT_EQ(bar->IsAMPM(), c.ampm);
    EXPECT_EQ(bar->IsShowText(), c.showText);
    EXPECT_EQ(bar->Get("timearea.margins"), c.timeMargins);
    // An empty text means that the case says nothing about the log, not that the log has to be
    // empty.
    if (*c.warning)
    {
        EXPECT_TRUE(log.Contains(c.warning)) << log.All();
    }
}

// A refused value leaves the default: "GRID" gives the horizontal layout, and the margins "1,2"
// give "0,0,0,0", since four numbers are wanted here. The switches differ: ampm is on for "1" but
// not for "true", while showtext is on when absent and off when present but empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinXMLDayBar,
    ::testing::Values(
        DayBarCase{"Defaults", "<daybar id=\"b\"/>", DAY_LAYOUT_HORIZONTAL, false, true, "0,0,0,0", ""},
        DayBarCase{"Vertical", "<daybar id=\"b\" layout=\"vertical\"/>", DAY_LAYOUT_VERTICAL, false, true, "0,0,0,0", ""},
        DayBarCase{"GridIsRefused", "<daybar id=\"b\" layout=\"GRID\"/>", DAY_LAYOUT_HORIZONTAL, false, true, "0,0,0,0",
                   "No such layout: \"GRID\"."},
        DayBarCase{"AmPmOnlyForOne", "<daybar id=\"b\"><timearea ampm=\"1\" margins=\"1,2,3,4\"/></daybar>",
                   DAY_LAYOUT_HORIZONTAL, true, true, "1,2,3,4", ""},
        DayBarCase{"AmPmTrueIsOff", "<daybar id=\"b\"><timearea ampm=\"true\"/></daybar>", DAY_LAYOUT_HORIZONTAL, false,
                   true, "0,0,0,0", ""},
        DayBarCase{"ShowTextOff", "<daybar id=\"b\"><eventarea showtext=\"0\"/></daybar>", DAY_LAYOUT_HORIZONTAL, false,
                   false, "0,0,0,0", ""},
        DayBarCase{"EmptyShowTextIsOff", "<daybar id=\"b\"><eventarea showtext=\"\"/></daybar>", DAY_LAYOUT_HORIZONTAL,
                   false, false, "0,0,0,0", ""},
        DayBarCase{"TwoMarginsAreRefused", "<daybar id=\"b\"><timearea margins=\"1,2\"/></daybar>",
                   DAY_LAYOUT_HORIZONTAL, false, true, "0,0,0,0", "Unable to parse the margins for the time area \"b\"."}),
    [](const ::testing::TestParamInfo<DayBarCase>& info) { return std::string(info.param.name); });
} // namespace

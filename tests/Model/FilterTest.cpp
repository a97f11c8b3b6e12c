#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace
{
wxArrayString List(std::initializer_list<const char*> names)
{
    wxArrayString list;
    for (const char* name : names)
        list.Add(name);
    return list;
}

class FilterTest : public StoreFixture
{
protected:
    // A staged-and-flushed item of these calendars with these CATEGORIES lines.
    CalendarComponent* Item(const std::string& uid, const CHandlerArray& calendars, const std::string& categories = "")
    {
        std::string lines = "UID:" + uid + "\nDTSTART:20270110T100000Z";
        if (!categories.empty())
            lines += "\n" + categories;
        EXPECT_TRUE(StageAndFlush(Event(lines), calendars, 0));
        return m_Store.GetAllComponents()[uid];
    }
};
}   // namespace

TEST_F(FilterTest, Calendars)
{
    CCalendarHandler* work = Calendar("Work");
    CCalendarHandler* home = Calendar("Home");
    CalendarComponent* both = Item("both", {work, home});
    CalendarComponent* workOnly = Item("work", {work});
    CalendarComponent* none = Item("none", {});

    ComponentFilter empty;
    EXPECT_TRUE(m_Store.CheckFilter(&empty, both));
    EXPECT_TRUE(m_Store.CheckFilter(nullptr, both));
    EXPECT_FALSE(m_Store.CheckFilter(&empty, static_cast<CalendarComponent*>(nullptr)));

    ComponentFilter included;
    included.includedCalendars = List({"work"});   // case is ignored
    EXPECT_TRUE(m_Store.CheckFilter(&included, workOnly));
    EXPECT_TRUE(m_Store.CheckFilter(&included, both));
    EXPECT_FALSE(m_Store.CheckFilter(&included, none));

    // An exclusion of any one calendar wins over the inclusion of another.
    ComponentFilter excluded;
    excluded.includedCalendars = List({"Home"});
    excluded.excludedCalendars = List({"Work"});
    EXPECT_FALSE(m_Store.CheckFilter(&excluded, both));
    EXPECT_TRUE(m_Store.CheckFilter(&excluded, Item("home", {home})));
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &excluded), std::vector<std::string>{"home"});

    // An item without calendars: "[None]" stands for it.
    ComponentFilter withNone;
    withNone.includedCalendars = List({"[None]"});
    EXPECT_TRUE(m_Store.CheckFilter(&withNone, none));
    EXPECT_FALSE(m_Store.CheckFilter(&withNone, workOnly));
    ComponentFilter withoutNone;
    withoutNone.excludedCalendars = List({"[None]"});
    EXPECT_FALSE(m_Store.CheckFilter(&withoutNone, none));
    EXPECT_TRUE(m_Store.CheckFilter(&withoutNone, workOnly));

    // The calendar-list form, as quick add asks it: true means rejected.
    EXPECT_TRUE(m_Store.CheckFilter(&excluded, CHandlerArray{work}));
    EXPECT_FALSE(m_Store.CheckFilter(&excluded, CHandlerArray{home}));
    EXPECT_FALSE(m_Store.CheckFilter(&empty, CHandlerArray{work}));
}

TEST_F(FilterTest, HiddenCategory)
{
    CCalendarHandler* work = Calendar("Work");
    CalendarComponent* hidden = Item("hidden", {work}, "CATEGORIES:Party\nCATEGORIES:<Hidden>");
    ComponentFilter empty;
    ComponentFilter includesIt;
    includesIt.includedCalendars = List({"Work"});
    includesIt.includedCategories = List({"Party"});
    EXPECT_FALSE(m_Store.CheckFilter(&empty, hidden));
    EXPECT_FALSE(m_Store.CheckFilter(&includesIt, hidden));
    // Only the exact text hides.
    EXPECT_TRUE(m_Store.CheckFilter(&empty, Item("lower", {work}, "CATEGORIES:<hidden>")));
    // Without a filter at all nothing is hidden (the manager's own listing).
    EXPECT_TRUE(m_Store.CheckFilter(nullptr, hidden));
    EXPECT_TRUE(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &empty) == std::vector<std::string>{"lower"});
}

TEST_F(FilterTest, Categories)
{
    CCalendarHandler* business = Calendar("Office");
    business->SetVisualCategory("Business");
    CCalendarHandler* plain = Calendar("Plain");
    CalendarComponent* privateInBusiness = Item("p", {business}, "CATEGORIES:Private");
    CalendarComponent* uncategorised = Item("u", {plain});
    CalendarComponent* translated = Item("t", {plain}, "CATEGORIES:Arbeit");
    CalendarComponent* two = Item("two", {plain}, "CATEGORIES:Travel,Health");
    m_Store.SetCategoryTable({{"Arbeit", "Work"}});

    // The calendar's included visual category decides before the item's excluded own one.
    ComponentFilter visualIncluded;
    visualIncluded.excludedCategories = List({"Private"});
    visualIncluded.includedCategories = List({"Business"});
    EXPECT_TRUE(m_Store.CheckFilter(&visualIncluded, privateInBusiness));
    ComponentFilter visualExcluded;
    visualExcluded.excludedCategories = List({"business"});
    visualExcluded.includedCategories = List({"Private"});
    EXPECT_FALSE(m_Store.CheckFilter(&visualExcluded, privateInBusiness));

    ComponentFilter onlyExcluded;
    onlyExcluded.excludedCategories = List({"Private"});
    EXPECT_TRUE(m_Store.CheckFilter(&onlyExcluded, uncategorised));
    ComponentFilter onlyIncluded;
    onlyIncluded.includedCategories = List({"Work"});
    EXPECT_FALSE(m_Store.CheckFilter(&onlyIncluded, uncategorised));
    // A translated category name passes a filter naming the English one.
    EXPECT_TRUE(m_Store.CheckFilter(&onlyIncluded, translated));

    // Each value of a list is a category of its own.
    ComponentFilter health;
    health.includedCategories = List({"Health"});
    EXPECT_TRUE(m_Store.CheckFilter(&health, two));
}

TEST_F(FilterTest, DayBuckets)
{
    struct Case
    {
        const char* lines;
        int first;
        int last;
    };
    const Case cases[] = {
        // 30 December of a common year is day 364; the event ends in the next year.
        {"DTSTART:20261230T080000Z\nDTEND:20270102T080000Z", 363, 1},
        {"DTSTART:20241230T080000Z\nDTEND:20250102T080000Z", 364, 1},   // 2024 is a leap year
        {"DTSTART:20260110T080000Z\nDTEND:20270210T080000Z", 9, 8},     // over a year: every bucket
        {"DTSTART:20260105T080000Z\nDTEND:20260105T090000Z\nRRULE:FREQ=WEEKLY", 4, 3},
        {"DTSTART:20270301T080000Z\nDTEND:20270301T090000Z\nRRULE:FREQ=YEARLY", 58, 60},
        {"DTSTART;VALUE=DATE:20270105\nDTEND;VALUE=DATE:20270106", 4, 5},   // exclusive end date
    };
    for (const Case& c : cases)
    {
        CalendarComponent record;
        record.component = Event(std::string("UID:b\n") + c.lines);
        int first = 0;
        int last = 0;
        CCalendarManager::GetSortedPositions(&record, &first, &last);
        EXPECT_EQ(first, c.first) << c.lines;
        EXPECT_EQ(last, c.last) << c.lines;
        icalcomponent_free(record.component);
    }
    CalendarComponent undated;
    undated.component = Event("UID:u\nSUMMARY:no dates");
    int first = 0;
    int last = 0;
    CCalendarManager::GetSortedPositions(&undated, &first, &last);
    EXPECT_EQ(first, -1);
    icalcomponent_free(undated.component);
}

TEST_F(FilterTest, OrderOfADay)
{
    CCalendarHandler* a = Calendar("A");
    auto add = [&](const std::string& lines) { EXPECT_TRUE(m_Store.AddComponent(Event(lines), {a}, 0)); };
    add("UID:late\nSUMMARY:late\nDTSTART:20270110T100000\nDTEND:20270110T110000");
    add("UID:bee\nSUMMARY:Bee\nDTSTART:20270110T080000\nDTEND:20270110T090000");
    add("UID:ant\nSUMMARY:ant\nDTSTART:20270110T080000\nDTEND:20270110T090000");
    add("UID:weekly\nSUMMARY:weekly\nDTSTART:20260105T090000\nDTEND:20260105T093000\nRRULE:FREQ=WEEKLY;BYDAY=SU");
    bool success = false;
    ASSERT_TRUE(m_Store.FlushComponents(success));
    EXPECT_TRUE(m_Store.AddComponent(Todo("UID:nostart\nSUMMARY:task\nDUE:20270110T230000"), {a}, 0));
    ASSERT_TRUE(m_Store.FlushComponents(success));

    // Ties by brief text ignoring case; the weekly series by its clock time of 09:00; a task
    // without start first.
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_TODOS),
              (std::vector<std::string>{"nostart", "ant", "bee", "weekly", "late"}));

    CalendarComponent* late = m_Store.GetAllComponents()["late"];
    CalendarComponent* weekly = m_Store.GetAllComponents()["weekly"];
    CalendarComponent* task = m_Store.GetAllComponents()["nostart"];
    EXPECT_LT(SortByStartTime(&weekly, &late), 0);
    EXPECT_GT(SortByStartTime(&late, &task), 0);
    EXPECT_EQ(SortByStartTime(&late, &late), 0);
}

// The day query decides the filter once for the items of the same calendar and categories: each
// item still gets the decision of its own calendars and categories, also after a move.
TEST_F(FilterTest, DayQueryDecidesEachItemsCalendarsAndCategories)
{
    CCalendarHandler* work = Calendar("Work");
    CCalendarHandler* home = Calendar("Home");
    const auto at = [](int hour, const std::string& extra) {
        const std::string time = "20270110T" + std::string(hour < 10 ? "0" : "") + std::to_string(hour);
        return "DTSTART:" + time + "0000\nDTEND:" + time + "3000" + (extra.empty() ? "" : "\n" + extra);
    };
    const auto add = [&](const std::string& uid, const CHandlerArray& calendars, const std::string& lines) {
        EXPECT_TRUE(StageAndFlush(Event("UID:" + uid + "\n" + lines), calendars, 0));
    };
    add("h0", {home}, at(7, "CATEGORIES:Travel"));
    add("w1", {work}, at(8, "CATEGORIES:Travel"));
    add("w2", {work}, at(9, "CATEGORIES:Hobby"));
    add("w3", {work}, at(10, "CATEGORIES:Travel"));
    add("h1", {home}, at(11, "CATEGORIES:Travel"));
    add("both", {home, work}, at(12, "CATEGORIES:Travel"));
    add("hobby", {home}, at(13, "CATEGORIES:Hobby\nRRULE:FREQ=DAILY"));
    add("hidden", {work}, at(14, "CATEGORIES:<Hidden>"));
    add("plain", {home}, at(15, ""));

    ComponentFilter noHobby;
    noHobby.excludedCategories = List({"Hobby"});
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &noHobby),
              (std::vector<std::string>{"h0", "w1", "w3", "h1", "both", "plain"}));

    ComponentFilter homeOnly;
    homeOnly.includedCalendars = List({"Home"});
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &homeOnly),
              (std::vector<std::string>{"h0", "h1", "both", "hobby", "plain"}));

    // h1 moves to Work (the same zone): it leaves the Home view.
    const std::string moved = "UID:h1\n" + at(11, "CATEGORIES:Travel");
    EXPECT_TRUE(StageAndFlush(Event(moved), {work}, ADD_MOVE));
    EXPECT_EQ(CalendarsOf("h1"), "Work");
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &homeOnly),
              (std::vector<std::string>{"h0", "both", "hobby", "plain"}));
    // "both" is left in Home alone.
    EXPECT_TRUE(m_Store.DeleteComponent(wxString("both"), work, true, true));
    ComponentFilter workOnly;
    workOnly.includedCalendars = List({"Work"});
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &workOnly), (std::vector<std::string>{"w1", "w2", "w3", "h1"}));
}

// Category lists whose texts run together alike are told apart: each item gets the decision
// of its own list, whichever was decided first.
TEST_F(FilterTest, CategoryListsThatJoinAlikeAreDecidedApart)
{
    EXPECT_TRUE(StageAndFlush(Event("UID:joined\nDTSTART:20270110T100000\nCATEGORIES:ab"), {Calendar("A")}, 0));
    EXPECT_TRUE(StageAndFlush(Event("UID:apart\nDTSTART:20270110T110000\nCATEGORIES:a\nCATEGORIES:b"),
                              {Calendar("A")}, 0));
    ComponentFilter noJoined;
    noJoined.excludedCategories = List({"ab"});
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &noJoined), (std::vector<std::string>{"apart"}));
    ComponentFilter noB;
    noB.excludedCategories = List({"b"});
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &noB), (std::vector<std::string>{"joined"}));
}

// A day of many calendars and category lists: more decisions than the query first makes room
// for, each item still getting that of its own calendar and categories.
TEST_F(FilterTest, DayQueryDecidesAmongManyCalendarsAndCategoryLists)
{
    const CHandlerArray calendars = {Calendar("A"), Calendar("B"), Calendar("C")};
    std::vector<std::string> expected;
    for (int i = 0; i < 150; ++i)
    {
        const std::string uid = "item" + std::to_string(i);
        const int category = i % 50;
        const int hour = 8 + i / 60;
        const std::string lines = "UID:" + uid + "\nDTSTART:20270110T" + (hour < 10 ? "0" : "") +
                                  std::to_string(hour) + (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) +
                                  "00\nCATEGORIES:Topic" + std::to_string(category) +
                                  (i % 4 == 0 ? "\nRRULE:FREQ=DAILY" : "");
        EXPECT_TRUE(StageAndFlush(Event(lines), {calendars[i % 3]}, 0));
        if (category % 7 != 0 && i % 3 != 2)
            expected.push_back(uid);
    }
    ComponentFilter filter;
    for (int category = 0; category < 50; category += 7)
        filter.excludedCategories.Add("Topic" + std::to_string(category));
    filter.excludedCalendars.Add("C");
    EXPECT_EQ(Day(2027, 1, 10, COMPONENT_QUERY_EVENTS, &filter), expected);
}

// The task list's query gives each task the filter's own answer: among many category lists,
// tasks of several calendars and hidden ones, and in a later query with another filter.
TEST_F(FilterTest, TaskQueryDecidesEachTasksCalendarsAndCategories)
{
    const CHandlerArray calendars = {Calendar("A"), Calendar("B"), Calendar("C")};
    for (int i = 0; i < 150; ++i)
    {
        std::string lines = "UID:task" + std::to_string(i) + "\nCATEGORIES:Topic" + std::to_string(i % 50);
        if (i % 25 == 0)
            lines += "\nCATEGORIES:<Hidden>";
        const CHandlerArray in = i % 10 == 0 ? CHandlerArray{calendars[0], calendars[2]} : CHandlerArray{calendars[i % 3]};
        EXPECT_TRUE(StageAndFlush(Todo(lines), in, 0));
    }
    ComponentFilter noC;
    for (int category = 0; category < 50; category += 7)
        noC.excludedCategories.Add("Topic" + std::to_string(category));
    noC.excludedCalendars.Add("C");
    ComponentFilter onlyB;
    onlyB.includedCalendars.Add("B");
    onlyB.includedCategories.Add("Topic1");
    onlyB.includedCategories.Add("Topic4");
    for (ComponentFilter* filter : {&noC, &onlyB, &noC})
    {
        std::set<std::string> expected, found;
        for (const auto& [uid, item] : m_Store.GetAllComponents())
            if (m_Store.CheckFilter(filter, item))
                expected.insert(uid.ToStdString());
        CComponentArray tasks;
        (void)m_Store.GetComponent(tasks, wxDateTime(), COMPONENT_QUERY_TODOS, filter);
        for (CalendarComponent* task : tasks)
            found.insert(icalcomponent_get_uid(task->component));
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(found, expected);
    }
}

// Appearances and their container: slots by name and number, combining, the window filter, the
// appearances of a calendar component, its priority bonus and the fields scripts reach.
#include <cstdint>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TestTranslation.h"

namespace
{
// A new appearance; name goes into element so that lists read as their names.
AppearanceItem* Look(const char* name, int layer = 0, int priority = 0, int showAlways = 0, int target = -1,
                     const char* window = "", int visible = 1)
{
    // The caller gets a bare pointer that nothing owns yet. Each call here hands it on at once: to
    // CLooks, to a container, or to a unique_ptr in an owned list.
    auto* item = new AppearanceItem;
    item->element = name;
    item->layer = layer;
    item->priority = priority;
    item->showAlways = showAlways;
    item->target = target;
    item->window = window;
    item->visible = visible;
    return item;
}

std::string Names(const CAppearanceItemArray& list)
{
    // An empty list reads as "", which is how the tables below say "nothing found". List order is
    // kept, so comparing the text also checks sorting. Items are dereferenced unchecked, so the
    // list must not hold null.
    std::string text;
    for (const AppearanceItem* item : list)
        text += (text.empty() ? "" : " ") + item->element.ToStdString();
    return text;
}

std::string Names(const COwnedAppearanceArray& list)
{
    // The owned list keeps its items; the borrowed list only points at them for the length of this
    // call.
    return Names(CAppearanceContainer::Borrow(list));
}

// Items built for one test; the container's tests hand theirs to the container instead.
class CLooks
{
public:
    AppearanceItem* Add(AppearanceItem* item)
    {
        // Ownership passes to m_Items, while the returned pointer goes into the test's lists. It
        // stays valid as the vector grows, because only the unique_ptrs move, not the items.
        m_Items.emplace_back(item);
        return item;
    }

private:
    std::vector<std::unique_ptr<AppearanceItem>> m_Items;
};

// One component of the given iCalendar text, in calendars with the given visual categories.
class CComponentFixture
{
public:
    CComponentFixture(const std::string& body, const std::vector<wxString>& visualCategories)
    {
        // END:VEVENT is appended directly, so every line in body must bring its own \r\n. Text
        // that cannot be parsed leaves component null, which the tests check before using it.
        m_Component.component = icalcomponent_new_from_string(
            ("BEGIN:VEVENT\r\nUID:u1\r\n" + body + "END:VEVENT\r\n").c_str());
        for (const wxString& category : visualCategories)
        {
            // Each handler lives on the heap, so the raw pointer given to m_Component.handlers
            // survives m_Handlers growing for the next category. An empty visualCategories list
            // makes a component without any calendar.
            m_Handlers.push_back(std::make_unique<CCalendarHandler>(nullptr, "calendar", "plugin"));
            m_Handlers.back()->SetVisualCategory(category);
            m_Component.handlers.push_back(m_Handlers.back().get());
        }
    }
    ~CComponentFixture()
    {
        // The parsed tree is a plain libical object that this fixture has to free. The check
        // covers a body that failed to parse.
        if (m_Component.component)
            icalcomponent_free(m_Component.component);
    }
    CalendarComponent* Get() { return &m_Component; }

private:
    CalendarComponent m_Component;
    std::vector<std::unique_ptr<CCalendarHandler>> m_Handlers;
};
}   // namespace

TEST(AppearanceTest, CombiningKeepsOneCompetitorPerLayerAndEveryIcon)
{
    // Declared before the rows, whose lists hold bare pointers to these items, so it is destroyed
    // after them.
    CLooks looks;
    struct Row
    {
        const char* name;
        CAppearanceItemArray a;
        CAppearanceItemArray b;
        int target;
        const char* expected;
    };
    // The target rows fit a bit mask: an item with target 2 is dropped for 1 (2 & 1 is 0) and kept
    // for 3 (2 & 3 is 2). As a mask, -1 has every bit set, which suits it as the default in Look.
    // In the layer row, "icon" shares layer 2 with "top" but is show-always, so both stay, and
    // priority 0 puts it before priority 1. In the invisible row B wins with priority 0 against 1,
    // so visibility is decided before priority.
    const Row rows[] = {
        {"equal priority: the first stays; show-always beside it",
         {looks.Add(Look("A", 0, 5)), looks.Add(Look("B", 0, 5)), looks.Add(Look("C", 0, 7, 1))}, {}, 1, "A C"},
        {"a higher priority takes the layer", {looks.Add(Look("A", 0, 5))}, {looks.Add(Look("B", 0, 6))}, 1, "B"},
        {"layers do not compete; sorted by layer, then priority",
         {looks.Add(Look("top", 2, 1)), looks.Add(Look("base", 0, 9))},
         {looks.Add(Look("icon", 2, 0, 1)), looks.Add(Look("mid", 1, 0))}, -1, "base mid icon top"},
        {"invisible ones are never combined", {looks.Add(Look("A", 0, 1, 0, -1, "", 0))},
         {looks.Add(Look("B", 0, 0))}, 1, "B"},
        {"target 2 is left out for 1", {looks.Add(Look("A", 0, 0, 0, 2))}, {}, 1, ""},
        {"target 2 is kept for 3", {looks.Add(Look("A", 0, 0, 0, 2))}, {}, 3, "A"},
        {"target 2 is kept for -1", {looks.Add(Look("A", 0, 0, 0, 2))}, {}, -1, "A"},
    };
    for (const Row& row : rows)
    {
        const COwnedAppearanceArray combined = CAppearanceContainer::CombineAppearances(&row.a, &row.b, row.target);
        EXPECT_EQ(Names(combined), row.expected) << row.name;
        // This compares addresses, not contents. A caller may change a combined item, its priority
        // for example, without altering the appearance it was made from.
        for (const auto& item : combined)   // copies, not the given items
            for (const CAppearanceItemArray* list : {&row.a, &row.b})
                EXPECT_EQ(std::count(list->begin(), list->end(), item.get()), 0) << row.name;
    }
    // Either list is passed by pointer, and null for both counts as nothing to combine.
    EXPECT_TRUE(CAppearanceContainer::CombineAppearances(nullptr, nullptr, -1).empty());
}

TEST(AppearanceTest, WindowFilterPrefersTheCopyThenTheWindowThenAny)
{
    CLooks looks;
    AppearanceItem* copy = looks.Add(Look("copy", 0, 0, 0, -1, "Calendar.2"));
    AppearanceItem* window = looks.Add(Look("window", 0, 0, 0, -1, "Calendar"));
    AppearanceItem* any = looks.Add(Look("any"));
    AppearanceItem* any2 = looks.Add(Look("any2"));
    AppearanceItem* events = looks.Add(Look("events", 0, 0, 0, -1, "Events"));
    AppearanceItem* otherTarget = looks.Add(Look("other target", 0, 0, 0, 4, "Calendar.2"));
    struct Row
    {
        CAppearanceItemArray list;
        const char* window;
        const char* found;
        const char* left;
    };
    // What is found leaves the list and the rest keeps its order. Several items without a window
    // come back in reverse: {any, any2, events} gives "any2 any" and leaves "events". A target
    // that does not fit outweighs a perfect window name: "other target" names Calendar.2 but has
    // target 4, so for target 1 the plain Calendar item is taken. An item for the copy Calendar.2
    // is not used for Calendar itself.
    const Row rows[] = {
        {{any, window, copy}, "Calendar.2", "copy", "any window"},
        {{any, window}, "Calendar.2", "window", "any"},
        {{any, any2, events}, "Calendar.2", "any2 any", "events"},
        {{events}, "Calendar.2", "", "events"},
        {{otherTarget, window}, "Calendar.2", "window", "other target"},
        {{copy, window}, "Calendar", "window", "copy"},
        {{any, window}, "Calendar.x", "any", "window"},   // no copy suffix: its own base id
    };
    for (const Row& row : rows)
    {
        // The filter removes what it returns from the list it is given, so it works on a copy of
        // the constant row. The check of the remainder must therefore follow the call.
        CAppearanceItemArray list = row.list;
        EXPECT_EQ(Names(CAppearanceContainer::FilterForWindow(list, row.window, 1)), row.found) << row.window;
        EXPECT_EQ(Names(list), row.left) << row.window;
    }
}

TEST(AppearanceTest, SlotsByNameAndNumber)
{
    CAppearanceContainer container;
    // The container takes over the item, so this test does not free it. The first use of a name
    // creates its slot, and slots are numbered in that order from 0.
    container.AddAppearanceItem("Work", Look("work"));
    container.AddAppearanceItem("business", Look("business"));
    container.AddAppearanceItem("Hidden", Look("hidden", 0, 0, 0, -1, "", 0));
    EXPECT_EQ(container.GetStringIndex("Work", false), 0);
    EXPECT_EQ(container.GetStringIndex("Hidden", false), 2);
    EXPECT_EQ(container.GetStringIndex("New", false), -1);
    // With true, an unknown name gets a new slot at the end. It stays empty but is listed by
    // GetAllCategoryNames below; with false, an unknown name gives -1.
    EXPECT_EQ(container.GetStringIndex("New", true), 3);
    // The expected array is filled by a lambda called on the spot. The commas of the name list
    // must stay inside the parentheses of the for: the preprocessor ignores braces and would split
    // the macro's arguments there.
    EXPECT_EQ(container.GetAllCategoryNames(), (wxArrayString{}) = [] {
        wxArrayString names;
        for (const char* name : {"Work", "business", "Hidden", "New"})
            names.Add(name);
        return names;
    }());

    EXPECT_TRUE(container.HasAppearance("Work"));
    EXPECT_FALSE(container.HasAppearance("Hidden"));   // only invisible items
    EXPECT_TRUE(container.GetAppearances("Hidden").empty());
    EXPECT_EQ(Names(container.FindCategory("Hidden")), "hidden");   // the whole slot
    EXPECT_FALSE(container.HasAppearance("Nothing"));
    EXPECT_EQ(Names(container.FindCategory("Business")), "business");   // any case, untranslated
    EXPECT_EQ(Names(container.FindCategory("WORK")), "work");
    EXPECT_TRUE(container.FindCategory("Play").empty());

    // By number: slots grow up to the index.
    CAppearanceContainer rows;
    // The ul suffix selects the overload that takes a slot number. Adding at 3 also creates the
    // empty slots 0 to 2, so slot 1 can be asked about next; reading slot 9, past the end, gives
    // an empty list.
    rows.AddAppearanceItem(3ul, Look("three"));
    EXPECT_FALSE(rows.HasAppearance(1ul));
    EXPECT_TRUE(rows.GetAppearances(9ul).empty());
    CAppearanceItemArray more = {Look("a"), Look("b")};
    rows.AddAppearanceItems(1ul, more);
    EXPECT_EQ(Names(rows.GetAppearances(1ul)), "a b");
    // Removing empties a slot without moving the later ones, so "three" is still found at 3. A
    // negative number and one past the end are ignored.
    rows.RemoveAppearanceItems(1);
    rows.RemoveAppearanceItems(-1);
    rows.RemoveAppearanceItems(40);
    EXPECT_FALSE(rows.HasAppearance(1ul));
    EXPECT_TRUE(rows.HasAppearance(3ul));

    // A copy has copies; overwriting a slot replaces its items.
    CAppearanceContainer copy(container);
    // The copy was made before this change, so it must still show the old item for "Work".
    container.OverwriteAppearanceItems("Work", {Look("new work")});
    EXPECT_EQ(Names(container.GetAppearances("Work")), "new work");
    EXPECT_EQ(Names(copy.GetAppearances("Work")), "work");
    // Equal contents would not be enough: the two containers must hold different objects, or a
    // change made through one would show up in the other.
    EXPECT_NE(copy.GetAppearances("business")[0], container.GetAppearances("business")[0]);
}


TEST(AppearanceTest, CategoriesAreFoundUnderTheirTranslation)
{
    CTestTranslation translation(std::map<std::string, std::string>{{"Arbeit", "Work"}});
    // Stops here if the translation is not in effect, since the lookups below would then fail for
    // a reason that has nothing to do with the container.
    ASSERT_EQ(wxGetTranslation("Arbeit"), "Work");
    CAppearanceContainer container;
    container.AddAppearanceItem("Arbeit", Look("arbeit"));
    container.AddAppearanceItem("Sport", Look("sport"));
    // An exact match on the slot's own name counts first; otherwise the translated name is
    // compared without regard to case. "arbeit" fails both, as it differs from "Arbeit" in case
    // and from the translation "Work" altogether. wxGetTranslation returns a text without
    // translation unchanged, so "Sport" is compared with itself.
    EXPECT_EQ(Names(container.FindCategory("Arbeit")), "arbeit");   // its own name, exactly
    EXPECT_EQ(Names(container.FindCategory("work")), "arbeit");     // its translation, any case
    EXPECT_TRUE(container.FindCategory("arbeit").empty());          // no longer its name in another case
    EXPECT_EQ(Names(container.FindCategory("SPORT")), "sport");     // untranslated: its name, any case
}

TEST(AppearanceTest, FieldsForScripts)
{
    CAppearanceContainer container;
    container.AddAppearanceItem(0ul, Look("one"));
    struct Row
    {
        const char* field;
        const char* value;
        const char* read;
    };
    // All rows write to the same item in order, so values carry over. The last row has to make the
    // item visible again after "x" set visible to 0, because GetAppearances leaves out invisible
    // items and its first element is read below. Numbers are read up to the first character that
    // does not fit ("12abc" gives 12) and text without digits gives 0. Short lists are filled with
    // zeros and surplus values dropped. Field names match in any case, and the keywords for align,
    // effect and scaling read back in capitals.
    const Row rows[] = {
        {"target", "12abc", "12"},          {"Priority", "-5", "-5"},
        {"visible", "x", "0"},              {"SHOWALWAYS", "1", "1"},
        {"ignoredefault", "2", "2"},        {"element", "Day bg", "Day bg"},
        {"align", "center-right", "CENTER-RIGHT"}, {"color", "1, 2, 3", "1, 2, 3"},
        {"linkcolor", "4,5,6", "4,5,6"},    {"padding", "5", "5,0,0,0"},
        {"padding", "1,2,3,4,5", "1,2,3,4"}, {"layer", "3", "3"},
        {"effect", "shadow", "SHADOW"},     {"effectcolor", "9,9,9", "9,9,9"},
        {"effectblur", "2", "2"},           {"effectoffset", "1,1", "1,1"},
        {"effectoffset", "7", "7,0"},       {"offset", "3,4,5", "3,4"},
        {"indent", "6", "6"},               {"scaling", "tile", "TILE"},
        {"margins", "1,2", "1,2,0,0"},      {"visible", "1", "1"},
    };
    for (const Row& row : rows)
    {
        container.Set(0, row.field, row.value);
        EXPECT_EQ(container.Get(0, row.field), row.read) << row.field << " = " << row.value;
    }
    container.Set(0, "window", "Calendar");   // no such field
    EXPECT_EQ(container.Get(0, "window"), "");
    // Checks the item itself, as an empty answer from Get alone would not show whether Set had
    // stored the value somewhere.
    EXPECT_EQ(container.GetAppearances(0ul)[0]->window, "");
    // A slot number past the end reads as empty text.
    EXPECT_EQ(container.Get(5, "layer"), "");

    // Only a slot of exactly one item.
    container.AddAppearanceItem(0ul, Look("two"));
    // A null item is accepted and does not count as the slot's one item, so reading slot 1 is
    // refused below just like reading slot 0, which now holds two.
    container.AddAppearanceItem(1ul, nullptr);
    CLogCapture log;
    container.Set(0, "layer", "9");
    EXPECT_EQ(container.Get(0, "layer"), "");
    EXPECT_EQ(container.Get(1, "layer"), "");
    log.Flush();
    // One message for the refused Set and one for each of the two refused Gets.
    EXPECT_EQ(log.Count("DEBUG: Unable to set the appearance value since the array contains more than 1 items."),
              3)
        << log.All();
    // The refused Set left the value 3 from the "layer" row in place.
    EXPECT_EQ(container.GetAppearances(0ul)[0]->layer, 3);
}

// Work and Holiday have appearances; the calendars name their visual categories.
class ComponentAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The context gets a pointer, not a copy, so a mode that a row writes into m_Config later
        // is seen through it.
        m_Context.m_Config = &m_Config;
        // "work" and "holiday" share layer 0 and priority 0, so they compete and the first one
        // given stays. The icons are show-always and therefore appear side by side on layer 1.
        // "holiday day only" has target 1 and drops out for target 2.
        m_Skin.AddAppearanceItem("Work", Look("work", 0, 0));
        m_Skin.AddAppearanceItem("Work", Look("work icon", 1, 0, 1));
        m_Skin.AddAppearanceItem("Holiday", Look("holiday", 0, 0));
        m_Skin.AddAppearanceItem("Holiday", Look("holiday icon", 1, 0, 1));
        m_Skin.AddAppearanceItem("Holiday", Look("holiday day only", 2, 0, 0, 1));
        m_Skin.AddAppearanceItem("Sport", Look("sport icon", 1, 0, 1));
    }

    CTestSkinContext m_Context;
    CConfig m_Config{false};
    CAppearanceContainer m_Skin;
};

TEST_F(ComponentAppearanceTest, VisualCategoryModes)
{
    struct Row
    {
        const char* name;
        int mode;
        const char* categories;   // CATEGORIES lines
        std::vector<wxString> calendars;
        int target;
        const char* expected;
    };
    // In mode 1 the calendar gives its items that are not show-always and the component's
    // categories give only their show-always ones. The icons are appended after the calendar's
    // items, so "holiday day only" on layer 2 comes before "sport icon" on layer 1. In mode 2 a
    // named category the skin lacks does not fall back to Work. With two calendars, Holiday comes
    // first and keeps layer 0 against "work", while both icons stay.
    const Row rows[] = {
        {"mode 0: its own category wins", 0, "CATEGORIES:Work\r\n", {"Holiday"}, 1, "work work icon"},
        {"mode 0: no category with appearances: the calendar's", 0, "CATEGORIES:Nothing\r\n", {"Holiday"}, 1,
         "holiday holiday icon holiday day only"},
        {"mode 0: per target", 0, "", {"Holiday"}, 2, "holiday holiday icon"},
        {"mode 2: the calendar's whenever it names one", 2, "CATEGORIES:Work\r\n", {"Holiday"}, 1,
         "holiday holiday icon holiday day only"},
        {"mode 2: a category the skin lacks gives nothing", 2, "CATEGORIES:Work\r\n", {"Missing"}, 1, ""},
        {"mode 2: no visual category: its own", 2, "CATEGORIES:Work\r\n", {""}, 1, "work work icon"},
        {"mode 1: the calendar's look, the item's icons", 1, "CATEGORIES:Work\r\nCATEGORIES:Sport\r\n",
         {"Holiday"}, 1, "holiday holiday day only sport icon work icon"},
        {"mode 1: without a visual category, its own", 1, "CATEGORIES:Work\r\n", {}, 1, "work work icon"},
        {"two calendars combine", 0, "", {"Holiday", "Work"}, 1, "holiday holiday icon work icon holiday day only"},
    };
    for (const Row& row : rows)
    {
        m_Config.VisualCategoryMode = row.mode;
        CComponentFixture component(std::string("DTSTART:20270105T100000\r\nDTEND:20270105T110000\r\n") +
                                        row.categories,
                                    row.calendars);
        // The fixture does not report a failed parse itself, and a null component would otherwise
        // pass for a row that expects nothing.
        ASSERT_NE(component.Get()->component, nullptr);
        const COwnedAppearanceArray looks = m_Skin.CreateCategoryAppearance(component.Get(), row.target, "Calendar");
        EXPECT_EQ(Names(looks), row.expected) << row.name;
    }
    EXPECT_TRUE(m_Skin.CreateCategoryAppearance(nullptr, 1, "Calendar").empty());
}

TEST_F(ComponentAppearanceTest, PriorityBonus)
{
    struct Row
    {
        const char* name;
        const char* body;
        int bonus;
    };
    // The base is 50 for one time, 40 yearly, 30 monthly, 20 weekly and 10 daily. An item longer
    // than 24 hours loses one point for each midnight it crosses: 5 January 10:00 to 8 January
    // 09:00 crosses three, so daily gives 10 - 3 = 7. From 22:00 to 01:00 crosses one but is too
    // short to lose anything. From 23:30 to midnight two dates later is 24.5 hours and crosses
    // two, giving 50 - 2 = 48.
    const Row rows[] = {
        {"one time, one day", "DTSTART:20270105T100000\r\nDTEND:20270105T230000\r\n", 50},
        {"weekly", "DTSTART:20270105T100000\r\nDTEND:20270105T110000\r\nRRULE:FREQ=WEEKLY\r\n", 20},
        {"daily", "DTSTART:20270105T100000\r\nDTEND:20270105T110000\r\nRRULE:FREQ=DAILY\r\n", 10},
        {"monthly", "DTSTART:20270105T100000\r\nRRULE:FREQ=MONTHLY\r\n", 30},
        {"yearly", "DTSTART;VALUE=DATE:20270105\r\nRRULE:FREQ=YEARLY\r\n", 40},
        {"hourly counts as one time", "DTSTART:20270105T100000\r\nRRULE:FREQ=HOURLY\r\n", 50},
        {"five days long", "DTSTART:20270105T100000\r\nDTEND:20270110T100000\r\n", 45},
        {"daily over three days", "DTSTART:20270105T100000\r\nDTEND:20270108T090000\r\nRRULE:FREQ=DAILY\r\n", 7},
        {"into the next day", "DTSTART:20270105T220000\r\nDTEND:20270106T010000\r\n", 50},
        {"two midnights in 24 hours and a half", "DTSTART:20270105T233000\r\nDTEND:20270107T000000\r\n", 48},
    };
    // From the item's own properties, and from the occurrence data the store files it with
    // while that is the data's it was made of; data made for other properties is not read.
    for (const Row& row : rows)
    {
        CComponentFixture component(row.body, {});
        ASSERT_NE(component.Get()->component, nullptr) << row.name;
        for (const char* from : {"properties", "occurrence data", "data made for other properties"})
        {
            const std::string kind = from;
            // Clears what the previous round attached, so that the "properties" round really has
            // no occurrence data to read.
            component.Get()->occurrence.reset();
            // A daily item, so reading its data by mistake would show: the "weekly" row would get
            // 10 instead of 20. The plain daily row expects 10 either way and cannot tell the
            // difference.
            CComponentFixture other("DTSTART:20270105T100000\r\nRRULE:FREQ=DAILY\r\n", {});
            if (kind == "occurrence data")
                component.Get()->occurrence = CCalendarManager::MakeOccurrenceData(component.Get());
            else if (kind == "data made for other properties")
                component.Get()->occurrence = CCalendarManager::MakeOccurrenceData(other.Get());
            COwnedAppearanceArray list;
            list.push_back(std::unique_ptr<AppearanceItem>(Look("a", 0, 5)));
            // Changes the items in place and adds to their own priority: 5 becomes 55 for a
            // one-time item and 15 for a daily one. With equal priorities in the skin, the rarer
            // item then wins the layer when appearances are combined.
            CAppearanceContainer::AdjustPriorities(component.Get(), list);
            EXPECT_EQ(list[0]->priority, 5 + row.bonus) << row.name << ", from the " << from;
        }
    }
}

TEST(AppearanceTest, DebugListing)
{
    CAppearanceContainer container;
    // Using slot 1 also creates an empty slot 0, which must still get its own heading in the
    // listing.
    container.AddAppearanceItem(1ul, Look("x"));
    CLogCapture log;
    container.DebugAppearance();
    log.Flush();
    EXPECT_EQ(log.Count("DEBUG: Appearance 0:"), 1) << log.All();
    EXPECT_EQ(log.Count("DEBUG: Appearance 1:"), 1) << log.All();
    // One colour line for two slots, because only slot 1 has an item. Its values are the defaults,
    // as Look sets no colour.
    EXPECT_EQ(log.Count("DEBUG: Color: 0, 0, 0, 255"), 1) << log.All();
}

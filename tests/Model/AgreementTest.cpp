// The day query beside libical's own recurrence iterator: on generated calendars every entry
// of a month view (day, item and start) is one the iterator gives too, and none is missing.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "IcalExpansion.h"
#include "TestClock.h"

namespace
{
CCalendarHandler* MakePlainHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalendarHandler(config, name, plugin);
}

std::string ReadAll(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    if (!file)
        return text;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    return text;
}

struct Case
{
    const char* file;       // in tests/data/calendars
    const char* shownIn;    // the computer's zone
};

class AgreementTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(AgreementTest, MonthViewsAgreeWithTheIterator)
{
    const Case& c = GetParam();
    CScopedTimeZone zone(c.shownIn);
    CTimeConverter::Initialize();
    const std::string text = ReadAll(std::string(TOSKAVELIN_TEST_DATA) + "/calendars/" + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_NE(root, nullptr);

    CPluginManager table;
    table.RescanPlugins();
    table.RegisterHandlerConstructor("iCalendar Format", MakePlainHandler);
    {
        CCalendarManager store(&table);
        const CHandlerArray handlers{store.CreateHandler("Generated", "iCalendar Format")};
        // As a local calendar source hands a file over: its zones first, then every item.
        for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        {
            if (icalcomponent_isa(child) == ICAL_VTIMEZONE_COMPONENT)
                (void)CTimeConverter::RegisterTimeZone(child);
        }
        for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); child;
             child = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            (void)store.AddComponent(icalcomponent_new_clone(child), handlers, 0);
        bool success = false;
        (void)store.FlushComponents(success);
        ASSERT_TRUE(success);

        for (int month : {1, 3, 10})
        {
            const MonthAgreement agreement = CompareMonthView(store, root, 2027, month);
            EXPECT_GT(agreement.entries, 100) << c.file << " month " << month;
            EXPECT_EQ(agreement.agreeing, agreement.entries) << c.file << " in " << c.shownIn << ", month " << month;
            for (const std::string& difference : agreement.differences)
                ADD_FAILURE() << c.file << " in " << c.shownIn << ": " << difference;
        }
        store.Clear("", true);
    }
    icalcomponent_free(root);
    CTimeConverter::Clear();
}

// The shared generator's calendar is made around Helsinki; it holds Helsinki, New York and UTC
// series. Our own adds added dates, exceptions in other zones, moved occurrences and ends at
// day boundaries, shown in three more zones.
const Case c_Cases[] = {
    {"generated-1000.ics", "Europe/Helsinki"},
    {"generated-1000.ics", "America/New_York"},
    {"series-mix.ics", "Europe/Berlin"},
    {"series-mix.ics", "America/New_York"},
    {"series-mix.ics", "Asia/Kolkata"},
};
INSTANTIATE_TEST_SUITE_P(Calendars, AgreementTest, ::testing::ValuesIn(c_Cases));
}   // namespace

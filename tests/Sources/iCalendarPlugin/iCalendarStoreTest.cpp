// From the calendar file to the day query: a local file calendar made by the table of source
// types through the component store reads a calendar as other programs write it on its own
// thread, its items are staged as the functions for calendar sources stage them, and the day
// query shows the right items on chosen days.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

namespace
{
class iCalendarStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
        // The handler reads its group through the process-wide settings file.
        m_Config = new wxFileConfig("", "", m_Dir.File("settings.ini"), "", wxCONFIG_USE_LOCAL_FILE);
        m_Previous = wxConfigBase::Set(m_Config);
    }
    void TearDown() override
    {
        m_Store.reset();   // stops the calendar's threads
        wxConfigBase::Set(m_Previous);
        delete m_Config;
        CTimeConverter::Clear();
    }

    // Reads the file through the calendar's own thread, then stages what it handed over the
    // way Toskavelin_AddComponent does, and flushes.
    void Load(const wxString& file, const wxString& calendar, size_t expected)
    {
        m_Config->Write("/iCalendar Format/" + calendar + "/Filename", file);
        m_Config->SetPath("/");
        CCalendarHandler* handler = m_Store->CreateHandler(calendar, "iCalendar Format");
        ASSERT_NE(dynamic_cast<CiCalendarHandler*>(handler), nullptr);
        handler->Initialize(nullptr);
        ASSERT_TRUE(handler->Read());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (m_Recorder.AddedComponents().size() < expected && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto added = m_Recorder.AddedComponents();
        ASSERT_EQ(added.size(), expected);
        for (const auto& item : added)
        {
            EXPECT_EQ(item.calendar, calendar);
            EXPECT_TRUE(m_Store->AddComponent(icalparser_parse_string(item.ical.c_str()), {handler}, item.flags));
        }
        bool success = false;
        (void)m_Store->FlushComponents(success);
        EXPECT_TRUE(success);
    }

    // "UID SUMMARY" of every item the day query gives for the local day, in its order.
    std::vector<std::string> Day(int year, int month, int day, int flags = COMPONENT_QUERY_EVENTS)
    {
        CComponentArray found;
        (void)m_Store->GetComponent(found, wxDateTime(day, static_cast<wxDateTime::Month>(month - 1), year), flags, nullptr);
        std::vector<std::string> items;
        for (CalendarComponent* component : found)
            items.push_back(std::string(icalcomponent_get_uid(component->component)) + " " +
                            icalcomponent_get_summary(component->component));
        return items;
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CPluginManager m_Table;
    std::unique_ptr<CCalendarManager> m_Store = std::make_unique<CCalendarManager>(&m_Table);
    wxFileConfig* m_Config = nullptr;
    wxConfigBase* m_Previous = nullptr;
};
}   // namespace

TEST_F(iCalendarStoreTest, RealWorldCalendarShowsOnItsDays)
{
    const wxString file = m_Dir.File("work.ics");
    const std::string original = CTempDir::ReadFile(TOSKAVELIN_TEST_DATA "/icalendar/realworld.ics");
    ASSERT_TRUE(CTempDir::WriteFile(file, original));
    Load(file, "Work", 8);

    const std::string standup = "weekly-standup@example.com Stand-up";
    EXPECT_EQ(Day(2026, 1, 5), std::vector<std::string>{standup});
    // The all-day holiday, and no stand-up on a Tuesday.
    EXPECT_EQ(Day(2026, 1, 6), std::vector<std::string>{"holiday@example.com Loppiainen"});
    // Excluded days.
    EXPECT_TRUE(Day(2026, 1, 7).empty());
    EXPECT_TRUE(Day(2026, 1, 14).empty());
    // The moved occurrence stands in for the series on its day.
    const auto moved = Day(2026, 1, 12);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].find("Stand-up (moved)"), std::string::npos);
    EXPECT_EQ(Day(2026, 1, 20), std::vector<std::string>{"planning-2026q1@example.com Suunnittelup\xC3\xA4iv\xC3\xA4"});
    // 09:30 here comes before 09:00 in New York (16:00 here).
    EXPECT_EQ(Day(2026, 1, 21), (std::vector<std::string>{standup, "call-ny@example.com Call with New York"}));
    // After the rule's end nothing shows.
    EXPECT_TRUE(Day(2026, 3, 2).empty());

    // The tasks with their sub-tasks.
    CComponentArray tasks;
    EXPECT_TRUE(m_Store->GetComponent(tasks, wxDateTime(), COMPONENT_QUERY_TODOS, nullptr));
    EXPECT_EQ(tasks.size(), 3u);
    // Reading never touched the file.
    EXPECT_EQ(CTempDir::ReadFile(file), original);
}

TEST_F(iCalendarStoreTest, BrokenFileShowsNothingAndStaysAsItWas)
{
    const wxString file = m_Dir.File("broken.ics");
    const std::string original = CTempDir::ReadFile(TOSKAVELIN_TEST_DATA "/icalendar/realworld.ics");
    const std::string truncated = original.substr(0, original.size() / 2);
    ASSERT_TRUE(CTempDir::WriteFile(file, truncated));
    Load(file, "Broken", 0);
    auto logged = [&] {
        for (const auto& line : m_Recorder.LogLines())
            if (line.level == 1 && line.text.StartsWith("Broken: The file \"" + file + "\" is not a valid iCalendar file"))
                return true;
        return false;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!logged() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(logged());
    EXPECT_TRUE(m_Recorder.AddedComponents().empty());
    EXPECT_TRUE(Day(2026, 1, 5).empty());
    EXPECT_EQ(CTempDir::ReadFile(file), truncated);
}

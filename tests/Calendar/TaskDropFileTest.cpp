// A drop in a local calendar file: the file is rewritten once, with the dragged task's new
// position, previous task and parent, and every other task as it was.
#include <chrono>
#include <memory>
#include <string>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Calendar/TaskDrop.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "LocalTaskCalendar.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
const char c_Calendar[] =
    "BEGIN:VCALENDAR\r\nPRODID:-//Test//EN\r\nVERSION:2.0\r\n"
    "BEGIN:VTODO\r\nUID:upper\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Upper\r\nX-TOSKAVELIN-TASK-POSITION:100\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:lower\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Lower\r\nX-TOSKAVELIN-TASK-POSITION:200\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:moved\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Moved\r\nX-TOSKAVELIN-TASK-POSITION:300\r\n"
    "X-TOSKAVELIN-TASK-PREVIOUS:lower\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

std::string Block(const std::string& text, const std::string& uid)
{
    const size_t at = text.find("UID:" + uid + "\r\n");
    if (at == std::string::npos)
        return "";
    const size_t begin = text.rfind("BEGIN:VTODO", at);
    const size_t end = text.find("END:VTODO", at);
    return text.substr(begin, end - begin);
}

class TaskDropFileTest : public testing::Test
{
protected:
    TaskDropFileTest() { CTimeConverter::Initialize(); }
    ~TaskDropFileTest() override
    {
        m_Store.reset();   // stops the calendar's thread
        CTimeConverter::Clear();
    }

    CCalendarHandler* Load(const wxString& file, size_t expected)
    {
        return m_Calendar.Load(*m_Store, file, expected, [](const std::function<bool()>& condition) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!condition() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return condition();
        });
    }

    // The file once its text contains the needle (or after five seconds).
    std::string WaitFor(const wxString& file, const std::string& needle)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string text = CTempDir::ReadFile(file);
        while (text.find(needle) == std::string::npos && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            text = CTempDir::ReadFile(file);
        }
        return text;
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTempDir m_Dir;
    CPluginManager m_Table;
    CLocalTaskCalendar m_Calendar{m_Dir, m_Table};
    std::unique_ptr<CCalendarManager> m_Store = std::make_unique<CCalendarManager>(&m_Table);
};
}   // namespace

TEST_F(TaskDropFileTest, TheRewrittenFileHoldsTheNewPositionPreviousAndParent)
{
    const wxString file = m_Dir.File("tasks.ics");
    ASSERT_TRUE(CTempDir::WriteFile(file, c_Calendar));
    Load(file, 3);
    ASSERT_NE(m_Store->GetComponent("moved"), nullptr);

    // "moved" dropped on the lower half of "upper", at the top level: between 100 and 200.
    CTaskDrop drop(*m_Store, nullptr, {{"upper", 0, {}}, {"lower", 0, {}}, {"moved", 0, {}}});
    CTaskDrop::Drop place;
    place.dragRow = 2;
    place.dropRow = 0;
    place.dropAfter = true;
    place.parentRow = 0;
    place.level = 0;
    ASSERT_TRUE(drop.Apply(place));
    std::string text = WaitFor(file, "X-TOSKAVELIN-TASK-POSITION:150");
    std::string moved = Block(text, "moved");
    EXPECT_NE(moved.find("X-TOSKAVELIN-TASK-POSITION:150"), std::string::npos) << text;
    EXPECT_NE(moved.find("X-TOSKAVELIN-TASK-PREVIOUS:upper"), std::string::npos) << text;
    EXPECT_EQ(moved.find("RELATED-TO"), std::string::npos) << text;
    EXPECT_EQ(Block(text, "upper"), Block(c_Calendar, "upper"));
    EXPECT_EQ(Block(text, "lower"), Block(c_Calendar, "lower"));

    // Then one level deeper below "upper": it becomes upper's sub-task, a root step before the
    // row after the place (itself, at 150).
    CTaskDrop deeper(*m_Store, nullptr, {{"upper", 0, {}}, {"moved", 0, {}}, {"lower", 0, {}}});
    place.dragRow = 1;
    place.dropRow = 0;
    place.parentRow = 0;
    place.level = 1;
    ASSERT_TRUE(deeper.Apply(place));
    text = WaitFor(file, "RELATED-TO:upper");
    moved = Block(text, "moved");
    EXPECT_NE(moved.find("RELATED-TO:upper"), std::string::npos) << text;
    EXPECT_NE(moved.find("X-TOSKAVELIN-TASK-POSITION:138"), std::string::npos) << text;
    EXPECT_EQ(moved.find("X-TOSKAVELIN-TASK-PREVIOUS"), std::string::npos) << text;
}

// Moving and copying an item between two local calendar files through the control window's
// menu commands, with the calendars' own threads writing the files: a target that cannot be
// written loses nothing (the item stays in its old file, the user is told), a move to a
// writable target leaves the item only in the new file, and a copy leaves it in both.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "LocalFileFixture.h"

namespace
{
const char c_Calendar[] = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n";
const char c_Lunch[] = "BEGIN:VEVENT\r\nUID:lunch\r\nSUMMARY:Lunch\r\nDTSTAMP:20261201T080000Z\r\n"
                       "DTSTART:20270310T110000Z\r\nDTEND:20270310T120000Z\r\nEND:VEVENT\r\n";

bool Holds(const wxString& file, const char* uid)
{
    return CTempDir::ReadFile(file).find(std::string("UID:") + uid) != std::string::npos;
}

class ItemMoveFileTest : public LocalFileFixture
{
protected:
    void TearDown() override
    {
        m_Store->Clear("", true);   // stops the calendars' threads; their last reports are pumped below
        ::chmod(m_Dir.File("locked").fn_str(), 0755);
        LocalFileFixture::TearDown();
    }

    int CalendarIndex(const wxString& name) { return m_Config->GetCalendars().Index(name); }
};
}   // namespace

TEST_F(ItemMoveFileTest, NothingIsLostWhenTheTargetFileRefusesTheWrite)
{
    const wxString work = m_Dir.File("work.ics");
    ASSERT_TRUE(CTempDir::WriteFile(work, std::string(c_Calendar) + c_Lunch + "END:VCALENDAR\r\n"));
    CCalendarHandler* workCalendar = Open("Work", work);
    ASSERT_TRUE(workCalendar->Read());
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("lunch") != nullptr; }));

    // Files root cannot write either: a read-only file in a read-only folder (its mode is
    // honoured even for root), and a file whose folder cannot exist because a regular file
    // stands in its path (the system refuses that to root too).
    const wxString locked = m_Dir.File("locked");
    ASSERT_TRUE(wxFileName::Mkdir(locked));
    const wxString lockedFile = locked + "/locked.ics";
    const std::string lockedText = std::string(c_Calendar) + "END:VCALENDAR\r\n";
    ASSERT_TRUE(CTempDir::WriteFile(lockedFile, lockedText));
    ASSERT_EQ(::chmod(lockedFile.fn_str(), 0444), 0);
    ASSERT_EQ(::chmod(locked.fn_str(), 0555), 0);
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("blocker"), "not a folder"));
    const wxString blockedFile = m_Dir.File("blocker/blocked.ics");
    Open("Locked", lockedFile);
    Open("Blocked", blockedFile);

    // The write error of a calendar is shown once; its next refusal only tells of the item.
    struct Refusal
    {
        const char* calendar;
        bool move;
        const char* title;
        bool writeErrorShown;
    };
    const Refusal refusals[] = {{"Locked", true, "Unable to move the item.", true},
                                {"Locked", false, "Unable to copy the item.", false},
                                {"Blocked", true, "Unable to move the item.", true},
                                {"Blocked", false, "Unable to copy the item.", false}};
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(std::string(refusal.calendar) + (refusal.move ? " move" : " copy"));
        m_Context.informations.clear();
        m_Context.asyncMessages.clear();
        m_Window->CopyToCalendar(m_Store->GetComponent("lunch"), CalendarIndex(refusal.calendar), refusal.move);
        if (refusal.writeErrorShown)
        {
            ASSERT_TRUE(WaitFor([&] { return !m_Context.asyncMessages.empty(); })) << "no write error shown";
            EXPECT_TRUE(m_Context.asyncMessages[0].title.StartsWith("Write error!\n")) << m_Context.asyncMessages[0].title;
        }
        ASSERT_TRUE(WaitFor([&] { return !m_Context.informations.empty(); }));
        EXPECT_EQ(refusal.title, m_Context.informations[0].title);
        EXPECT_EQ(m_Context.asyncMessages.size(), refusal.writeErrorShown ? 1u : 0u);
        // Nor does the store take the refusing calendar for one that holds the item.
        PumpEvents(20);
        EXPECT_TRUE(Holds(work, "lunch"));
        ASSERT_NE(nullptr, m_Store->GetComponent("lunch"));
        EXPECT_EQ(CHandlerArray{workCalendar}, m_Store->GetComponent("lunch")->handlers);
    }
    EXPECT_EQ(lockedText, CTempDir::ReadFile(lockedFile));
    EXPECT_FALSE(wxFileName::Exists(blockedFile));

    // A writable target: the move leaves the item in the new file alone, a copy back keeps both.
    const wxString home = m_Dir.File("home.ics");
    CCalendarHandler* homeCalendar = Open("Home", home);
    m_Context.informations.clear();
    m_Window->CopyToCalendar(m_Store->GetComponent("lunch"), CalendarIndex("Home"), true);
    ASSERT_TRUE(WaitFor([&] { return Holds(home, "lunch") && !Holds(work, "lunch"); }))
        << CTempDir::ReadFile(work) << CTempDir::ReadFile(home);
    EXPECT_TRUE(m_Context.informations.empty());
    EXPECT_EQ(CHandlerArray{homeCalendar}, m_Store->GetComponent("lunch")->handlers);

    m_Window->CopyToCalendar(m_Store->GetComponent("lunch"), CalendarIndex("Work"), false);
    ASSERT_TRUE(WaitFor([&] { return Holds(work, "lunch"); }));
    PumpEvents(20);
    EXPECT_TRUE(Holds(home, "lunch"));
    EXPECT_EQ((CHandlerArray{homeCalendar, workCalendar}), m_Store->GetComponent("lunch")->handlers);

    // The refusing calendar keeps its failed change to write it again later. Once it can write
    // (here: the changes it still holds are written when the program ends), the item the user
    // was told stays in its old calendar is not left in the new one as well.
    ASSERT_EQ(::chmod(locked.fn_str(), 0755), 0);
    ASSERT_EQ(::chmod(lockedFile.fn_str(), 0644), 0);
    m_Store->Clear("", true);
    EXPECT_FALSE(Holds(lockedFile, "lunch")) << CTempDir::ReadFile(lockedFile);
    EXPECT_TRUE(Holds(work, "lunch"));
}

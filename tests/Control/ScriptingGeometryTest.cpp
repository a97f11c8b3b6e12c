// Scripts and the desktop: sounds, the size and position of real skin windows and what the
// window-position store keeps of them, the toolkit's clipboard read back with xclip, and the
// days the schedules of a window show.
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowImplGtk.h"
#include "Application/Windows/WindowManager.h"
#include "ScriptingFixture.h"
#include "ShellCommand.h"

namespace
{
// What the windows ask of the application here: the fixture's settings and a window-position
// store of the test's own.
class CGeometryContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    CWindowManager* GetWindowManager() override { return manager; }

    // Neither pointer is owned. The fixture fills them in before it installs the context and keeps
    // both objects alive until the windows are gone.
    CConfig* config = nullptr;
    CWindowManager* manager = nullptr;
};

// Takes the place of the real sound output and writes down what would be played, so a test can
// compare calls and their order without making a sound.
class CRecordedSound : public CSoundOutput
{
public:
    void Play(const wxString& file, bool loop) override { calls.push_back("play " + file + (loop ? " loop" : "")); }
    void Stop() override { calls.push_back("stop"); }
    std::vector<wxString> calls;
};

// Puts two real windows, "Calendar" and "Calendar.2", on top of the scripting fixture, together
// with a position store in the temporary folder and a sound output that only records. Window(0)
// and Window(1) are these two in that order.
class ScriptingGeometryTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        m_Manager = std::make_unique<CWindowManager>(m_Dir.Path() + "/");
        m_Windows.config = m_Config.get();
        m_Windows.manager = m_Manager.get();
        // The context goes in before the windows are made, so they find the settings and the store
        // from the start.
        CWindowContext::Install(&m_Windows);
        ASSERT_TRUE(AddCalendarWindows());
        // The output that was set before is kept, as TearDown has to put it back: m_Sound ends
        // with this test.
        m_Previous = CWindowImplGtk::SetSoundOutput(&m_Sound);
    }
    // Undoes the set-up from the outside in. The windows go while their context and the position
    // store still exist, then the context is removed, then the store is destroyed, and only then
    // does the base fixture end.
    void TearDown() override
    {
        CWindowImplGtk::SetSoundOutput(m_Previous);
        m_Scripts.windows.clear();
        CWindowContext::Install(nullptr);
        m_Manager.reset();
        ScriptingTest::TearDown();
    }

    // The index is not checked; only 0 and 1 are valid here.
    CWindowContainer* Window(size_t i) { return m_Scripts.windows[i].get(); }

    // Runs the command while this thread goes on answering the toolkit's events (the clipboard
    // is served from here); its output.
    std::string RunPumping(const std::string& command)
    {
        // The command needs a thread of its own. xclip gets the text from the clipboard's owner,
        // which is this process, so waiting for it here without handling events would leave its
        // request unanswered.
        auto result = std::async(std::launch::async, [command] { return Shell(command, 20); });
        // A wait of zero milliseconds only asks whether the command is done; the time in between
        // goes to the event loop.
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            PumpEvents(20);
        return result.get();
    }
    std::string Clipboard() { return RunPumping("xclip -o -selection clipboard"); }

    CGeometryContext m_Windows;
    std::unique_ptr<CWindowManager> m_Manager;
    CRecordedSound m_Sound;
    CSoundOutput* m_Previous = nullptr;
};

// One chunk and the warning it must log. The text may be a part of the message, as it is searched
// for in the log.
struct Row
{
    const char* chunk;
    const char* warning;   // "" none
};

// Runs each chunk (which must run) and checks the one warning it logs, or that it logs none.
void ExpectWarnings(const std::vector<Row>& rows, const std::function<std::string(const std::string&)>& run)
{
    // The runner is passed in because this is a free function, while Lua() is a protected member
    // of the fixture.
    for (const Row& row : rows)
    {
        CLogCapture log;
        EXPECT_EQ("", run(row.chunk)) << row.chunk;
        log.Flush();
        // Counting every "WARNING: Lua_" catches a second, unexpected warning too, which a search
        // for the expected text alone would miss.
        EXPECT_EQ(*row.warning ? 1 : 0, log.Count("WARNING: Lua_")) << row.chunk << "\n" << log.All();
        if (*row.warning)
        {
            EXPECT_TRUE(log.Contains(row.warning)) << row.chunk << "\n" << log.All();
        }
    }
}
}   // namespace

TEST_F(ScriptingGeometryTest, SoundsGoToThePlayerAsTheyAreAsked)
{
    // The empty name is passed over without a call to the player. The second argument may be a
    // number or a numeric text, and '2' does not loop while 1 does.
    ASSERT_EQ("", Lua("Toskavelin_PlaySound('') Toskavelin_PlaySound('bell.wav') Toskavelin_PlaySound('ring.ogg', 1) "
                      "Toskavelin_PlaySound('tick.wav', '2') Toskavelin_StopSound()"));
    EXPECT_EQ((std::vector<wxString>{"play bell.wav", "play ring.ogg loop", "play tick.wav", "stop"}), m_Sound.calls);
    // A boolean is not converted to a number: the call raises a Lua error instead of logging a
    // warning.
    EXPECT_NE(std::string::npos, Lua("Toskavelin_PlaySound('a.wav', true)").find("bad argument #2 to 'Toskavelin_PlaySound'"));
    EXPECT_NE(std::string::npos, Lua("Toskavelin_PlaySound()").find("bad argument #1"));
}

// The first window a name names takes the size or place; it leaves its screen edge and the
// window it was linked below, and the window-position store keeps what the script set.
TEST_F(ScriptingGeometryTest, SizeAndPositionOfTheFirstWindowAreSetReadAndStored)
{
    // An edge and a link are stored first, so that their removal by the new size can be seen
    // below.
    m_Manager->SetEdge("MySkin", "Calendar", 3);
    m_Manager->SetLink("MySkin", "Calendar", "MySkin::Calendar.2");
    // The window is read back under its skin's name and in lower case, which the context's search
    // accepts. table.concat joins the two numbers returned.
    ASSERT_EQ("", Lua("Toskavelin_SetWindowSize('Calendar', 200, 120) size = table.concat({Toskavelin_GetWindowSize('MySkin::calendar')}, ' ')"));
    // The sizes come back as floating-point numbers, which Lua writes with ".0".
    EXPECT_EQ("200.0 120.0", Value("size"));
    EXPECT_EQ(wxSize(200, 120), Window(0)->GetSize());
    // "Calendar" without a copy number also matches "Calendar.2", so the copy was found too and
    // still has to keep its size.
    EXPECT_EQ(wxSize(100, 80), Window(1)->GetSize()) << "only the first window";
    EXPECT_EQ(wxSize(200, 120), m_Manager->GetSize("MySkin", "Calendar"));
    EXPECT_EQ(0, m_Manager->GetEdge("MySkin", "Calendar"));
    EXPECT_EQ("", m_Manager->GetLink("MySkin", "Calendar"));

    // The '30' is a text on purpose: Lua turns numeric texts into numbers for such arguments.
    ASSERT_EQ("", Lua("Toskavelin_SetWindowPosition('Calendar', '30', 40) place = table.concat({Toskavelin_GetWindowPosition('Calendar')}, ' ')"));
    EXPECT_EQ("30.0 40.0", Value("place"));
    EXPECT_EQ(wxPoint(30, 40), Window(0)->GetPosition());
    EXPECT_EQ(wxPoint(30, 40), m_Manager->GetPosition("MySkin", "Calendar"));

    // A window that grows upwards is stored by its bottom edge.
    m_Config->GrowUpwards.Set("", "Calendar.2", true);   // for any skin
    ASSERT_EQ("", Lua("Toskavelin_SetWindowPosition('Calendar.2', 50, 60)"));
    EXPECT_EQ(wxPoint(50, 60), Window(1)->GetPosition());
    // The window itself stays at y = 60, but the store gets its lower edge: 60 + 80, the height
    // given by the fixture, makes 140.
    EXPECT_EQ(wxPoint(50, 140), m_Manager->GetPosition("MySkin", "Calendar.2"));

    // Where the window's settings keep no places, the store keeps nothing.
    m_Config->SaveWindowPosition.Set("", "Calendar.2", static_cast<int>(SAVEPOSITION_DONTSAVE));
    ASSERT_EQ("", Lua("Toskavelin_SetWindowSize('Calendar.2', 150, 90)"));
    EXPECT_EQ(wxSize(150, 90), Window(1)->GetSize());
    // The window did take the new size; only the store must not know it.
    EXPECT_NE(wxSize(150, 90), m_Manager->GetSize("MySkin", "Calendar.2"));

    // The assert in a chunk turns a wrong return value into a Lua error, which ExpectWarnings()
    // reports because the chunk must end without one. "Other::Calendar" finds nothing although the
    // id exists, as the skin name has to match as well.
    ExpectWarnings(
                   {
                       {"v = Toskavelin_GetWindowSize('') assert(v == nil)", "WARNING: Lua_GetWindowSize(): The window parameter is missing."},
                       {"v = Toskavelin_GetWindowSize('Nothing') assert(v == nil)",
                        "WARNING: Lua_GetWindowSize(): The window \"Nothing\" was not found."},
                       {"Toskavelin_SetWindowSize('', 1, 1)", "WARNING: Lua_SetWindowSize(): The window parameter is missing."},
                       {"Toskavelin_SetWindowSize('Other::Calendar', 1, 1)",
                        "WARNING: Lua_SetWindowSize(): The window \"Other::Calendar\" was not found."},
                       {"Toskavelin_SetWindowSize('Calendar', 0, 50)", "WARNING: Lua_SetWindowSize(): The size 0 x 50 is not valid."},
                       {"v = Toskavelin_GetWindowPosition('') assert(v == nil)",
                        "WARNING: Lua_GetWindowPosition(): The window parameter is missing."},
                       {"v = Toskavelin_GetWindowPosition('Nothing') assert(v == nil)",
                        "WARNING: Lua_GetWindowPosition(): The window \"Nothing\" was not found."},
                       {"Toskavelin_SetWindowPosition('', 1, 1)", "WARNING: Lua_SetWindowPosition(): The window parameter is missing."},
                       {"Toskavelin_SetWindowPosition('Nothing', 1, 1)",
                        "WARNING: Lua_SetWindowPosition(): The window \"Nothing\" was not found."},
                   },
                   [this](const std::string& chunk) { return Lua(chunk); });
    // This is still the size set at the start of the test, so the 0 x 50 above was refused as a
    // whole and its valid height was not used.
    EXPECT_EQ(wxSize(200, 120), Window(0)->GetSize()) << "a size that is none changes nothing";
    // A missing or wrongly typed number is a Lua error naming the argument; the height is the
    // third.
    EXPECT_NE(std::string::npos, Lua("Toskavelin_SetWindowSize('Calendar', 10)").find("bad argument #3"));
    EXPECT_NE(std::string::npos, Lua("Toskavelin_SetWindowPosition('Calendar', true, 1)").find("bad argument #2"));
}

TEST_F(ScriptingGeometryTest, TextIsCopiedToTheClipboard)
{
    // The two escaped bytes are one UTF-8 letter, which shows that text beyond ASCII passes
    // through unchanged.
    ASSERT_EQ("", Lua("Toskavelin_CopyToClipboard('Meeting at 10 \xc3\xa4')"));
    EXPECT_EQ("Meeting at 10 \xc3\xa4", Clipboard());
    // A number is accepted and copied as its text.
    ASSERT_EQ("", Lua("Toskavelin_CopyToClipboard(42)"));
    EXPECT_EQ("42", Clipboard());
    ExpectWarnings( {{"Toskavelin_CopyToClipboard('')", "WARNING: Lua_CopyToClipboard(): Some parameter is missing"}},
                   [this](const std::string& chunk) { return Lua(chunk); });
    EXPECT_EQ("42", Clipboard()) << "an empty text leaves the clipboard as it was";
    EXPECT_NE(std::string::npos, Lua("Toskavelin_CopyToClipboard({})").find("bad argument #1"));
}

TEST_F(ScriptingGeometryTest, ScheduleDaysMoveForEveryWindowTheNameNames)
{
    // Reads both windows at once as "first second", so a step also shows when it moved the window
    // it should have left alone.
    const auto offsets = [&] {
        return std::to_string(Window(0)->GetScheduleOffset()) + " " + std::to_string(Window(1)->GetScheduleOffset());
    };
    struct Step
    {
        const char* chunk;
        const char* offsets;
    };
    // The steps build on each other, so their order counts. After "0 3", moving "Calendar" by -10
    // shifts both windows from where they are: 0 - 10 = -10 and 3 - 10 = -7. A reset likewise
    // reaches both windows, unless the name has a copy number. The two large moves add up to
    // 4,000,000,000, more than a 32-bit int can hold, and must end at the limit of 365250.
    const Step steps[] = {
        {"Toskavelin_ChangeScheduleDate(7, 'Calendar')", "7 7"},
        {"Toskavelin_ChangeScheduleDate(-7, 'MySkin::Calendar')", "0 0"},
        {"Toskavelin_ChangeScheduleDate('3', 'Calendar.2')", "0 3"},
        {"Toskavelin_ChangeScheduleDate(-10, 'Calendar')", "-10 -7"},
        {"Toskavelin_ResetScheduleDate('Calendar')", "0 0"},
        {"Toskavelin_ChangeScheduleDate(2000000000, 'Calendar.2') Toskavelin_ChangeScheduleDate(2000000000, 'Calendar.2')",
         "0 365250"},
        {"Toskavelin_ResetScheduleDate('calendar.2')", "0 0"},
    };
    for (const Step& step : steps)
    {
        ASSERT_EQ("", Lua(step.chunk)) << step.chunk;
        EXPECT_EQ(step.offsets, offsets()) << step.chunk;
    }
    ExpectWarnings(
                   {
                       {"Toskavelin_ChangeScheduleDate(1, '')", "WARNING: Lua_ChangeScheduleDate(): Some parameter is missing"},
                       {"Toskavelin_ChangeScheduleDate(1, 'Nothing')",
                        "WARNING: Lua_ChangeScheduleDate(): The window \"Nothing\" was not found."},
                       {"Toskavelin_ResetScheduleDate('')", "WARNING: Lua_ResetScheduleDate(): Some parameter is missing"},
                       {"Toskavelin_ResetScheduleDate('Nothing')", "WARNING: Lua_ResetScheduleDate(): The window \"Nothing\" was not found."},
                   },
                   [this](const std::string& chunk) { return Lua(chunk); });
    // The last step left both windows at 0, and none of the refused calls may have moved them.
    EXPECT_EQ("0 0", offsets());
    // The days come first: with the two arguments swapped, the window name fails as a number.
    EXPECT_NE(std::string::npos, Lua("Toskavelin_ChangeScheduleDate('Calendar', 1)").find("bad argument #1"));
}

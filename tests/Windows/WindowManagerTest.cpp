// The window position store: "windows.ini" per screen layout, the nearest layout, the window
// scale, screen edges and window links, and the one write per burst of changes.
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestSkin.h"
#include "WindowFixture.h"
#include "Application/Windows/WindowManager.h"

using namespace WindowTestTools;

namespace
{
// The fixture tests change a store through its setters, move the test clock by hand, and then
// compare the text of windows.ini or the values the store answers with. Setters change memory
// only. The text reaches the disk when FlushIfDue finds the delay over, when the store's own timer
// gets there during event pumping, or when the store is cleared or destroyed. The edge and link
// rules are static functions, so they are tested on plain rectangles without a store. The last
// test joins both halves: real windows registered in the context get their links and edges
// computed, stored and written.
const wxRect c_None(-1, -1, -1, -1);

class WindowManagerTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Every test starts from an empty temporary folder, so Reload finds no file and the store
        // begins empty. The virtual screen names the default section group, 3840x1080, which the
        // expected texts below contain.
        m_Store = std::make_unique<CWindowManager>(m_Dir.Path());
        m_Store->SetVirtualScreen(wxSize(3840, 1080));
        m_Store->Reload();
    }

    std::string FileText() const { return CTempDir::ReadFile(m_Dir.File("windows.ini")); }
    bool FileExists() const { return wxFileExists(m_Dir.File("windows.ini")); }

    // Writes what is pending, as the flush timer does once the burst is a second old.
    void Flush()
    {
        // The limit is inclusive: a change exactly c_FlushDelayMs old is due. The clock has to
        // move first, or FlushIfDue would leave the change pending.
        m_Clock.AdvanceMillis(CWindowManager::c_FlushDelayMs);
        m_Store->FlushIfDue();
    }

    // The order of these members matters. They are destroyed in reverse, so the store, which
    // writes pending changes as it goes, still has its folder and clock.
    CTestClock m_Clock;
    CTempDir m_Dir;
    std::unique_ptr<CWindowManager> m_Store;
};
}   // namespace

TEST_F(WindowManagerTest, ABurstOfMovesIsWrittenOnceASecondAfterTheLast)
{
    // Counting down makes the last position (10,20), the one expected in the file. The wait
    // restarts with each move: the first one is 1809 ms old when the check one millisecond before
    // the limit still writes nothing.
    for (int i = 9; i >= 0; --i)
    {
        m_Store->SetPosition("Glass", "Calendar", wxPoint(10 + i, 20 + i));
        m_Clock.AdvanceMillis(90);
        EXPECT_FALSE(m_Store->FlushIfDue()) << "move " << i;
    }
    EXPECT_FALSE(FileExists());
    // The loop already moved the clock 90 ms past the last move, so 909 more make 999, one short
    // of the delay.
    m_Clock.AdvanceMillis(1000 - 90 - 1);
    EXPECT_FALSE(m_Store->FlushIfDue());
    EXPECT_FALSE(FileExists());
    m_Clock.AdvanceMillis(1);
    EXPECT_TRUE(m_Store->FlushIfDue());
    // The search text runs across line ends, so it also proves that X and Y directly follow the
    // section header.
    EXPECT_NE(FileText().find("[3840x1080/Glass::Calendar]\nX=10\nY=20\n"), std::string::npos) << FileText();

    // Nothing changed since: the next tick writes nothing.
    ASSERT_TRUE(wxRemoveFile(m_Dir.File("windows.ini")));
    // With the file removed, a needless second write would show up as a new file.
    m_Clock.AdvanceSeconds(5);
    EXPECT_FALSE(m_Store->FlushIfDue());
    EXPECT_FALSE(FileExists());
}

TEST_F(WindowManagerTest, TheFlushTimerWritesTheFile)
{
    // FlushIfDue is not called here. The clock makes the change due, but only the store's timer,
    // served while PumpUntil runs the event loop, can write it.
    m_Store->SetPosition("Glass", "Calendar", wxPoint(10, 20));
    m_Clock.AdvanceMillis(CWindowManager::c_FlushDelayMs);
    EXPECT_FALSE(FileExists());
    EXPECT_TRUE(PumpUntil([&] { return FileExists(); }));
    EXPECT_NE(FileText().find("X=10"), std::string::npos);
}

TEST_F(WindowManagerTest, ClosingTheStoreWritesWhatIsPending)
{
    // The clock stands still in this test, so both writes come from closing the store, not from
    // the delay: first through Clear, then through the destructor.
    m_Store->SetEdge("Glass", "Calendar", 3);
    m_Store->Clear();
    EXPECT_NE(FileText().find("Edge=3"), std::string::npos);

    m_Store->Reload();
    EXPECT_EQ(m_Store->GetEdge("Glass", "Calendar"), 3);
    m_Store->SetLink("Glass", "Calendar", "Glass::Month");
    m_Store.reset();
    EXPECT_NE(FileText().find("Link=Glass::Month"), std::string::npos);
}

TEST_F(WindowManagerTest, SectionsFollowTheSavePositionSettingAndEscapeSlashes)
{
    // The slash separates the group from the window in a section name, so one inside a skin name
    // has to be escaped: "A/B" becomes "A_#FS#_B".
    struct Case
    {
        const char* skin;
        int savePosition;
        const char* section;
    } cases[] = {
        {"Glass", SAVEPOSITION_PRERESOLUTION, "[3840x1080/Glass::Calendar]"},
        {"Flat", SAVEPOSITION_SINGLEVALUE, "[Default/Flat::Calendar]"},
        {"A/B", SAVEPOSITION_PRERESOLUTION, "[3840x1080/A_#FS#_B::Calendar]"},
    };
    for (const Case& c : cases)
    {
        // The setting must be in place before SetPosition, because it decides which group the
        // position is filed under.
        Config().SaveWindowPosition.Set(c.skin, "Calendar", c.savePosition);
        m_Store->SetPosition(c.skin, "Calendar", wxPoint(5, 6));
    }
    Flush();
    for (const Case& c : cases)
        EXPECT_NE(FileText().find(c.section), std::string::npos) << c.section << "\n" << FileText();

    // Read back, also under another layout: the single value stays, the others borrow.
    m_Store->SetVirtualScreen(wxSize(1920, 1080));
    // The file has no 1920x1080 group. "Flat" finds its position under Default whatever the screen
    // is, while the other two get theirs from 3840x1080, the nearest layout there is.
    m_Store->Reload();
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Store->GetPosition(c.skin, "Calendar"), wxPoint(5, 6)) << c.skin;
        EXPECT_EQ(m_Store->GetGroup(c.skin, "Calendar"), c.savePosition == SAVEPOSITION_SINGLEVALUE ? "Default" : "1920x1080");
    }
}

// The distance between two layouts is the difference in width plus the difference in height. For
// 640x480, the 800x600 layout is 160 + 120 = 280 away and 1920x1080 is 1280 + 600 = 1880 away, yet
// the latter lends because the former lacks X. Group names that are not a full size, such as
// "Other" or "12x", have no distance and borrow nothing.
TEST_F(WindowManagerTest, TheNearestLayoutLendsItsRectangle)
{
    m_Store->UpdateRect("1920x1080", "S::W", wxRect(1, 1, 10, 10));
    m_Store->UpdateRect("2560x1440", "S::W", wxRect(2, 2, 20, 20));
    m_Store->UpdateRect("800x600", "S::W", wxRect(-1, 3, 30, 30));    // no X: never a candidate
    m_Store->UpdateRect("3000x1000", "S::Other", wxRect(4, 4, 40, 40));
    m_Store->UpdateRect("Default", "S::W", wxRect(5, 5, 50, 50));
    struct Case
    {
        const char* group;
        bool nearest;
        wxRect expected;
    } cases[] = {
        {"2560x1080", true, wxRect(2, 2, 20, 20)},    // 0 + 360 against 640 + 0
        {"1920x1200", true, wxRect(1, 1, 10, 10)},    // 0 + 120 against 640 + 240
        {"1920x1080", true, wxRect(1, 1, 10, 10)},    // its own
        {"800x600", true, wxRect(-1, 3, 30, 30)},     // its own, though X is missing
        {"640x480", true, wxRect(1, 1, 10, 10)},      // 800x600 is nearer but has no X
        {"3000x1000", true, c_None},                  // the group exists without the window
        {"2560x1080", false, c_None},
        {"Other", true, c_None},
        {"12x", true, c_None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Store->FindRect(c.group, "S::W", c.nearest), c.expected) << c.group << " " << c.nearest;

    // The getters search with borrowing for the current screen: 2560x1080 has no group and takes
    // the 2560x1440 size. 3000x1000 has a group, so the window missing from it counts as having no
    // value.
    m_Store->SetVirtualScreen(wxSize(2560, 1080));
    EXPECT_TRUE(m_Store->HasValue("S", "W"));
    EXPECT_EQ(m_Store->GetSize("S", "W"), wxSize(20, 20));
    m_Store->SetVirtualScreen(wxSize(3000, 1000));
    EXPECT_FALSE(m_Store->HasValue("S", "W"));
    EXPECT_EQ(m_Store->GetPosition("S", "W"), wxPoint(-1, -1));
}

// SetSize divides by the scale, and GetSize returns the stored size without scaling it back. At
// 150 %, 300x200 becomes 200x133, the 133.3 losing its fraction; at 50 % it doubles to 600x400.
TEST_F(WindowManagerTest, SizesAreStoredAtScaleOneHundred)
{
    struct Case
    {
        const char* id;
        int scale;
        wxSize stored;
    } cases[] = {
        {"A", 150, wxSize(200, 133)},
        {"B", 100, wxSize(300, 200)},
        {"C", 50, wxSize(600, 400)},
        {"D", 0, wxSize(300, 200)},   // not a scale: taken as 100 %
    };
    CLogCapture log;
    for (const Case& c : cases)
    {
        Config().WindowScale.Set("Glass", c.id, c.scale);
        m_Store->SetSize("Glass", c.id, wxSize(300, 200));
        EXPECT_EQ(m_Store->GetSize("Glass", c.id), c.stored) << c.id;
    }
    log.Flush();
    // Setting and getting the size under the bad scale logs it once in total, not once per call.
    EXPECT_EQ(log.Count("scale 0 %"), 1) << log.All();
    Flush();
    EXPECT_NE(FileText().find("[3840x1080/Glass::A]\nW=200\nH=133\n"), std::string::npos) << FileText();
}

TEST_F(WindowManagerTest, AnEmptyStoreAnswersWithTheOldSettings)
{
    Config().SetDialogPosition("Glass", "Calendar", wxPoint(70, 80));
    Config().SetDialogSize("Glass", "Calendar", wxSize(40, 30));
    EXPECT_EQ(m_Store->GetPosition("Glass", "Calendar"), wxPoint(70, 80));
    // The position comes from the old settings, but HasValue speaks for the store alone and stays
    // false.
    EXPECT_FALSE(m_Store->HasValue("Glass", "Calendar"));
    EXPECT_EQ(m_Store->GetEdge("Glass", "Calendar"), 0);
    EXPECT_EQ(m_Store->GetLink("Glass", "Calendar"), "");

    // The first position takes the old size along in memory but writes X and Y only.
    m_Store->SetPosition("Glass", "Calendar", wxPoint(1, 2));
    EXPECT_EQ(m_Store->FindRect("3840x1080", "Glass::Calendar", false), wxRect(1, 2, 40, 30));
    // Once the store holds a rectangle, a window without a stored size has none.
    m_Store->SetPosition("Glass", "Month", wxPoint(3, 4));
    EXPECT_EQ(m_Store->GetSize("Glass", "Month"), wxSize(-1, -1));
    Flush();
    EXPECT_EQ(FileText().find("W="), std::string::npos) << FileText();
}

TEST_F(WindowManagerTest, TheFileIsReadBackAndBadValuesAreIgnored)
{
    m_Store->Clear();
    // The two bad numbers are Y=abc and Edge=zz. The key before the first section and the section
    // with an unescaped slash in its window name are skipped without adding to that count.
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("windows.ini"),
                                    "Stray=1\n"
                                    "[3840x1080/Glass::Calendar]\nX=10\nY=abc\nW=200\nEdge=65540\nLink=Glass::Month\n"
                                    "[3840x1080/Glass::Month]\nX=5\nEdge=zz\n"
                                    "[3840x1080/A_#FS#_B::Calendar]\nX=7\nY=8\n"
                                    "[3840x1080/Glass::Deep/Below]\nX=99\n"));
    CLogCapture log;
    m_Store->Reload();
    log.Flush();
    EXPECT_TRUE(log.Contains("Windows file: " + m_Dir.File("windows.ini")));
    EXPECT_EQ(log.Count("holds the invalid value"), 2) << log.All();

    // A rectangle may be partly known: the unreadable Y and the absent H both read as -1, while X
    // and W keep their values.
    EXPECT_EQ(m_Store->FindRect("3840x1080", "Glass::Calendar", false), wxRect(10, -1, 200, -1));
    EXPECT_EQ(m_Store->GetEdge("Glass", "Calendar"), 65540);
    EXPECT_EQ(m_Store->GetLink("Glass", "Calendar"), "Glass::Month");
    EXPECT_EQ(m_Store->GetEdge("Glass", "Month"), 0);
    EXPECT_EQ(m_Store->GetPosition("A/B", "Calendar"), wxPoint(7, 8));
    // The raw slash makes "Below" a group nested under "Glass::Deep", so its X=99 belongs to no
    // window.
    EXPECT_EQ(m_Store->FindRect("3840x1080", "Glass::Deep/Below", false), c_None);
}

TEST_F(WindowManagerTest, AFileThatCannotBeWrittenIsReported)
{
    CWindowManager store(m_Dir.File("missing-folder"));
    store.Reload();
    store.SetPosition("Glass", "Calendar", wxPoint(1, 2));
    CLogCapture log;
    // One second makes the change due, so the false answer below comes from the failed write and
    // not from waiting.
    m_Clock.AdvanceSeconds(1);
    EXPECT_FALSE(store.FlushIfDue());
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Cannot write the window file")) << log.All();
    EXPECT_EQ(store.GetPosition("Glass", "Calendar"), wxPoint(1, 2));   // memory keeps it
}

// The display's index sits above bit 16 and the touched edges in the low bits. The window at 3640
// with width 200 ends at 3840, the right end of display 1, giving 65536 + 4 = 65540. Edges are
// measured against the work area with one pixel of tolerance either way, so bottoms at 1040 and
// 1041 both touch the panel's edge. The straddling window shows that the bottom-right corner picks
// the display: it yields index 1 without any edge bit.
TEST(WindowEdges, EdgeCodesNameTheDisplayAndTheEdgesTouched)
{
    // Two displays side by side; the first has a 40-pixel panel at the bottom.
    const std::vector<CWindowManager::Display> displays = {
        {wxRect(0, 0, 1920, 1080), wxRect(0, 0, 1920, 1040)},
        {wxRect(1920, 0, 1920, 1080), wxRect(1920, 0, 1920, 1080)},
    };
    struct Case
    {
        wxRect window;
        int edge;
    } cases[] = {
        {wxRect(3640, 500, 200, 100), 65540},                       // display 1, right
        {wxRect(0, 0, 100, 100), EDGE_LEFT | EDGE_TOP},             // display 0
        {wxRect(1, 940, 100, 100), EDGE_LEFT | EDGE_BOTTOM},        // on the panel's edge
        {wxRect(1, 941, 100, 100), EDGE_LEFT | EDGE_BOTTOM},        // a pixel over it
        {wxRect(2, 500, 100, 100), 0},                              // two pixels off
        {wxRect(1850, 500, 200, 100), 1 << 16},                     // straddling: the display under the corner
        {wxRect(1920, 0, 1920, 1080), (1 << 16) | 15},              // filling display 1
        {wxRect(-50, 10, 100, 100), 0},                             // top-left off every display
        {wxRect(3800, 1000, 200, 200), 0},                          // bottom-right off every display
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWindowManager::CalculateEdge(c.window, displays), c.edge)
            << c.window.x << "," << c.window.y << " " << c.window.width << "x" << c.window.height;
}

// B covers rows 100 to 249, so a top at 249, 250 or 251 counts as directly below. Sideways, the
// left edges may differ by up to the wider window's width: 300 - 100 = 200 passes and 201 does
// not, while A at -150 is 250 away but 300 wide. The windows need not share a column.
TEST(WindowLinks, AWindowHangsBelowTheWindowJustAboveIt)
{
    struct Case
    {
        wxRect a;
        const char* link;
    } cases[] = {
        {wxRect(120, 250, 100, 50), "S::B"},   // top one row under B's last row
        {wxRect(120, 251, 100, 50), "S::B"},
        {wxRect(120, 249, 100, 50), "S::B"},
        {wxRect(120, 252, 100, 50), ""},       // two rows apart
        {wxRect(300, 250, 100, 50), "S::B"},   // left edges 200 apart: B's width
        {wxRect(301, 250, 100, 50), ""},
        {wxRect(-150, 250, 300, 50), "S::B"},  // A's own width counts when it is wider
    };
    for (const Case& c : cases)
    {
        const std::vector<CWindowManager::Placement> windows = {{"S::A", c.a}, {"S::B", wxRect(100, 100, 200, 150)}};
        EXPECT_EQ(CWindowManager::FindLinkAbove(windows, 0), c.link) << c.a.x << "," << c.a.y;
    }

    // Of several windows above, the last in the list stays.
    const std::vector<CWindowManager::Placement> stack = {
        {"S::A", wxRect(0, 100, 50, 50)}, {"S::B", wxRect(0, 0, 50, 100)}, {"S::C", wxRect(10, 0, 50, 100)}};
    EXPECT_EQ(CWindowManager::FindLinkAbove(stack, 0), "S::C");
    // B starts at row 0 and no window in the list ends near there.
    EXPECT_EQ(CWindowManager::FindLinkAbove(stack, 1), "");
}

TEST_F(WindowManagerTest, VisibleWindowsGetTheirLinksAndEdgesStored)
{
    // The skin is declared before the windows so that it outlives them; they hold its address.
    CTestSkin skin("Glass");
    std::vector<std::unique_ptr<CTestWindow>> windows;
    const auto make = [&](const wxString& id, const wxRect& rect) {
        windows.push_back(std::make_unique<CTestWindow>(id, &skin));
        // This has to be EXPECT: the ASSERT macros return without a value, which a lambda
        // returning a pointer cannot do.
        EXPECT_TRUE(windows.back()->Create());
        windows.back()->SetSize(rect.GetSize());
        windows.back()->Move(rect.GetPosition(), false);
        // UpdateWindowLinks takes no arguments; it finds its windows through the context.
        m_Context.m_Windows.push_back(windows.back().get());
        return windows.back().get();
    };
    CTestWindow* b = make("B", wxRect(100, 100, 200, 150));
    CTestWindow* a = make("A", wxRect(120, 250, 100, 50));
    // This window has A's rectangle and would link to B as well. It keeps its old link only
    // because invisible windows are passed over.
    CTestWindow* hidden = make("Hidden", wxRect(120, 250, 100, 50));
    Config().WindowVisible.Set("Glass", "Hidden", false);
    m_Store->SetLink("Glass", "Hidden", "Glass::Elsewhere");
    m_Store->SetLink("Glass", "B", "Glass::A");   // an old link that no longer holds

    m_Store->UpdateWindowLinks();
    EXPECT_EQ(m_Store->GetLink("Glass", "A"), "Glass::B");
    EXPECT_EQ(m_Store->GetLink("Glass", "B"), "");
    EXPECT_EQ(m_Store->GetLink("Glass", "Hidden"), "Glass::Elsewhere");
    // The expected edge is computed from the real displays, since the screen size differs between
    // machines.
    EXPECT_EQ(m_Store->GetEdge("Glass", "A"), CWindowManager::CalculateEdge(a->GetRect(), CWindowManager::GetDisplays()));

    const std::vector<CWindowBase*> all(m_Context.m_Windows);
    EXPECT_EQ(m_Store->GetLinkedWindow(all, a), b);
    EXPECT_EQ(m_Store->GetLinkedWindow(all, b), nullptr);
    EXPECT_EQ(m_Store->GetLinkedWindow(all, hidden), nullptr);   // names no window here
    m_Store->SetLink("Glass", "B", "Glass::B");
    EXPECT_EQ(m_Store->GetLinkedWindow(all, b), nullptr);        // never itself

    Flush();
    // The section opens with Link because these windows were moved directly and no position was
    // ever stored for them.
    EXPECT_NE(FileText().find("[3840x1080/Glass::A]\nLink=Glass::B\nEdge="), std::string::npos) << FileText();
}

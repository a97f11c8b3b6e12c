// The built program started as a new user starts it: a fresh home whose calendar holds a
// generated year of items, on a screen of its own (first-start-windows.sh), with and without a
// compositor, at 100 % and at 200 %. Every window it maps lies inside the screen and none covers
// another; one the user drags stays where it was left; at 100,000 items it runs a minute.
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>

#include "ListedWindows.h"
#include "ShellCommand.h"
#include "TempDir.h"

namespace
{
struct Case
{
    const char* name;
    int items;
    const char* screen;
    int dpi;
    bool compositor;
    int seconds;
    const char* drag;   // the title of a window the pointer drags; empty none
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

using Window = ListedWindow;

struct Outcome
{
    wxSize screen;
    bool alive = false;
    int status = -1;
    std::vector<Window> windows;   // as the program mapped them
    std::vector<Window> moved;     // after the drag and a redraw of everything
    std::string output;
    bool generated = false;        // the calendar was written
};

// The generator of the calendars: the shared one beside the source tree when it is there (the
// figures so far were taken with its calendars), else our own tests/support/gen-items.py.
std::string Generator()
{
    for (const char* relative : {"/../shared/tools/gen-calendar.py", "/../../shared/tools/gen-calendar.py"})
    {
        const std::string path = std::string(TOSKAVELIN_SOURCE_DIR) + relative;
        if (wxFileName::FileExists(path))
            return path;
    }
    return TOSKAVELIN_SOURCE_DIR "/tests/support/gen-items.py";
}

Outcome Start(const Case& c, const CTempDir& dir)
{
    Outcome run;
    const std::string ics = dir.File("calendar.ics").ToStdString();
    const std::string generate =
        "/usr/bin/python3 '" + Generator() + "' " + std::to_string(c.items) + " '" + ics + "' 2>&1";
    run.output = Shell(generate, 180);
    run.generated = wxFileName::FileExists(ics) && wxFileName::GetSize(ics) > 0;
    std::string command = "bash '" TOSKAVELIN_SOURCE_DIR "/tests/Shell/first-start-windows.sh' '" TOSKAVELIN_BIN_DIR
                          "/toskavelin' '" + dir.File("home").ToStdString() + "' '" + ics + "' " + c.screen + " " +
                          std::to_string(c.dpi) + " " + (c.compositor ? "1" : "0") + " " + std::to_string(c.seconds);
    if (*c.drag)
        command += std::string(" '") + c.drag + "' -600 150";
    run.output += Shell(command + " 2>&1", c.seconds + 120);
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "screen")
            fields >> run.screen.x >> run.screen.y;
        else if (kind == "alive")
            fields >> run.alive;
        else if (kind == "status")
            fields >> run.status;
        else if (kind == "window" || kind == "moved")
        {
            Window window;
            fields >> window.rect.x >> window.rect.y >> window.rect.width >> window.rect.height >> std::ws;
            std::getline(fields, window.title);
            window.title = window.title.substr(0, window.title.find(" .:. "));
            (kind == "window" ? run.windows : run.moved).push_back(window);
        }
    }
    return run;
}

const auto& Describe = DescribeWindows;

// Every window inside the screen, none on another.
void ExpectSideBySide(const std::vector<Window>& windows, const wxSize& screen)
{
    const wxRect whole(wxPoint(0, 0), screen);
    for (size_t i = 0; i < windows.size(); ++i)
    {
        EXPECT_TRUE(whole.Contains(windows[i].rect)) << windows[i].title << " leaves the screen: " << Describe(windows);
        // A list never grows past half the screen: it scrolls.
        EXPECT_LE(windows[i].rect.height, screen.y / 2 + 40) << windows[i].title << ": " << Describe(windows);
        for (size_t j = i + 1; j < windows.size(); ++j)
            EXPECT_FALSE(windows[i].rect.Intersects(windows[j].rect))
                << windows[i].title << " and " << windows[j].title << " overlap: " << Describe(windows);
    }
}

const Window* Find(const std::vector<Window>& windows, const std::string& title)
{
    for (const Window& window : windows)
        if (window.title == title)
            return &window;
    return nullptr;
}

class FirstStartLayoutTest : public ::testing::TestWithParam<Case>
{
};
}   // namespace

TEST_P(FirstStartLayoutTest, EveryWindowStandsInsideTheScreenBesideTheOthers)
{
    const Case& c = GetParam();
    CTempDir dir;
    const Outcome run = Start(c, dir);
    ASSERT_TRUE(run.generated) << run.output;
    ASSERT_TRUE(run.alive) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* title : {"Calendar", "Event List", "Todo List", "Today"})
        EXPECT_TRUE(Find(run.windows, title)) << title << " is not on the screen: " << run.output;
    ExpectSideBySide(run.windows, run.screen);

    if (*c.drag)
    {
        // The dragged window stays where the user left it, the others still beside it.
        const Window* before = Find(run.windows, c.drag);
        const Window* after = Find(run.moved, c.drag);
        ASSERT_TRUE(before && after) << run.output;
        EXPECT_EQ(after->rect.GetPosition(), before->rect.GetPosition() + wxPoint(-600, 150)) << run.output;
        EXPECT_EQ(run.moved.size(), run.windows.size()) << run.output;
        ExpectSideBySide(run.moved, run.screen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FirstStartLayoutTest,
    ::testing::Values(Case{"Small", 300, "1024x768", 96, false, 8, ""},
                      Case{"SmallComposited", 300, "1024x768", 96, true, 8, "Event List"},
                      Case{"Large", 300, "1280x1024", 96, false, 8, "Todo List"},
                      Case{"LargeComposited", 300, "1280x1024", 96, true, 8, ""},
                      Case{"LargeAt200", 300, "1280x1024", 192, true, 8, ""},
                      Case{"SmallAt200", 300, "2048x1536", 192, false, 8, ""},
                      Case{"HundredThousandItemsForAMinute", 100000, "1024x768", 96, false, 60, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The tray icon of the built program in a real system tray (trayer, on a screen of its own:
// tray-screen.sh): the tray shows the first-run skin's page of today's day of the month.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "ChildProcess.h"
#include "TempDir.h"

namespace
{
// The best candidate so far. The starting difference is the largest possible, so the first
// candidate compared replaces it, and frame 0 is no valid day, so a search without candidates
// cannot pass.
struct Match
{
    double difference = std::numeric_limits<double>::max();   // mean per channel, 0 to 255
    int frame = 0;
};

// The mean difference of the page laid over the background colour to the picture at (x, y).
double Difference(const wxImage& screen, int x, int y, const wxImage& strip, int frame, int side,
                  const unsigned char* background)
{
    double total = 0;
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px)
        {
            // Pages lie side by side in the strip and count from 1: with a side of 22, page 3
            // starts at column 44.
            const int sx = (frame - 1) * side + px;
            const double alpha = strip.HasAlpha() ? strip.GetAlpha(sx, py) / 255.0 : 1.0;
            const unsigned char page[3] = {strip.GetRed(sx, py), strip.GetGreen(sx, py), strip.GetBlue(sx, py)};
            const unsigned char shown[3] = {screen.GetRed(x + px, y + py), screen.GetGreen(x + px, y + py),
                                            screen.GetBlue(x + px, y + py)};
            // Blends the page over the background before comparing. A page value of 200 at half
            // opacity over a background of 100 gives 150; if the screen shows 147, this channel
            // adds 3.
            for (int c = 0; c < 3; ++c)
                total += std::abs(page[c] * alpha + background[c] * (1 - alpha) - shown[c]);
        }
    return total / (side * side * 3);
}

TEST(TrayScreen, TheTrayShowsTheSkinsPageOfToday)
{
    CTempDir dir;
    const wxString home = dir.File("home");
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    const wxString picture = dir.File("tray.png");
    // The script gets the program, its home folder, a number and the path for the picture; its
    // output is read back below for the day, the exit status and the tray's rectangle.
    CProcess run("/bin/bash",
                 {TOSKAVELIN_SOURCE_DIR "/tests/Shell/tray-screen.sh", TOSKAVELIN_BIN_DIR "/toskavelin",
                  home.ToStdString(), "30", picture.ToStdString()},
                 {}, wxEmptyString, dir.File("script.txt"));
    ASSERT_EQ(0, run.Wait(100000)) << run.Output();
    const std::string output = run.Output();
    if (const char* keep = std::getenv("TOSKAVELIN_KEEP_SCREENSHOTS"))
        (void)wxCopyFile(picture, wxString(keep) + "/tray-screen.png");
    // Starting values that fail the checks below if the script did not print the matching line.
    int day = 0, status = -1;
    wxRect tray;
    std::istringstream lines(output);
    std::string line;
    // Each line is tried against all three patterns; sscanf leaves the variables alone when the
    // leading word differs.
    while (std::getline(lines, line))
    {
        (void)std::sscanf(line.c_str(), "day %d", &day);
        (void)std::sscanf(line.c_str(), "status %d", &status);
        (void)std::sscanf(line.c_str(), "tray %d %d %d %d", &tray.x, &tray.y, &tray.width, &tray.height);
    }
    ASSERT_GE(day, 1) << output;
    ASSERT_GE(tray.height, 22) << output;
    EXPECT_EQ(0, status) << output;

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage screen;
    ASSERT_TRUE(screen.LoadFile(picture, wxBITMAP_TYPE_PNG));
    // From here on, coordinates count from the tray's own corner.
    screen = screen.GetSubImage(tray);
    // The tray's top right pixel serves as the colour behind the icon's transparent parts.
    const unsigned char background[3] = {screen.GetRed(tray.width - 1, 0), screen.GetGreen(tray.width - 1, 0),
                                         screen.GetBlue(tray.width - 1, 0)};
    // Whichever default skin the first run chose: the page that matches best, anywhere in the tray.
    Match best;
    for (const char* skin : {"Vevavo4", "Zorerararid"})
    {
        wxImage strip;
        ASSERT_TRUE(strip.LoadFile(wxString(TOSKAVELIN_SOURCE_DIR "/resources/skins/") + skin + "/images/tray.png",
                                   wxBITMAP_TYPE_PNG));
        // Pages are square, so the strip's height is also the width of one page.
        const int side = strip.GetHeight();
        // Tries every page at every position where it fits whole: a tray 24 high and a side of 22
        // allow y from 0 to 2.
        for (int frame = 1; frame <= 31; ++frame)
            for (int y = 0; y + side <= tray.height; ++y)
                for (int x = 0; x + side <= tray.width; ++x)
                {
                    const double difference = Difference(screen, x, y, strip, frame, side, background);
                    if (difference < best.difference)
                        best = {difference, frame};
                }
    }
    EXPECT_EQ(day, best.frame) << "mean difference " << best.difference << "\n" << output;
    // Some page is always the nearest, so this limit makes sure that it really resembles the
    // screen.
    EXPECT_LT(best.difference, 6.0) << output;
}
}   // namespace

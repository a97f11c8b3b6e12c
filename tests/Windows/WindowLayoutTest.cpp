// Where windows never placed by the user stand: side by side in the work area, from its top
// right, around the windows that have places of their own, on every screen the desktop may
// change to.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Windows/WindowLayout.h"

namespace
{
std::string Describe(const std::vector<wxRect>& rects)
{
    std::string text;
    for (const wxRect& r : rects)
        text += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                std::to_string(r.height) + "; ";
    return text;
}

// The default skin's windows in the order they claim their places: month, event list, task
// list, Today window, alarm window; at scale 1 or 2.
std::vector<wxSize> DefaultWindows(int scale)
{
    std::vector<wxSize> sizes = {{284, 260}, {284, 240}, {284, 240}, {264, 180}, {320, 228}};
    for (wxSize& size : sizes)
        size *= scale;
    return sizes;
}
}   // namespace

TEST(WindowLayout, TheDefaultWindowsStandSideBySideOnEveryScreen)
{
    struct Row
    {
        wxRect area;
        int scale;
    } rows[] = {
        {{0, 0, 1024, 768}, 1},   {{0, 0, 1280, 1024}, 1}, {{0, 0, 1920, 1080}, 1},
        {{0, 32, 1024, 736}, 1},  // a panel along the top
        {{0, 0, 2048, 1536}, 2},  {{1920, 0, 1280, 1024}, 1},   // a second display
    };
    for (const Row& row : rows)
    {
        CWindowLayout layout(row.area);
        std::vector<wxRect> placed;
        for (const wxSize& size : DefaultWindows(row.scale))
            placed.emplace_back(layout.Place(size), size);
        const std::string where = Describe(placed);
        // The month stands at the top right, the event list right below it.
        EXPECT_EQ(placed[0].GetTopRight(), wxPoint(row.area.GetRight(), row.area.y)) << where;
        EXPECT_EQ(placed[1].GetTopLeft(), wxPoint(placed[0].x, placed[0].GetBottom() + 1)) << where;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_TRUE(row.area.Contains(placed[i])) << i << ": " << where;
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].Intersects(placed[j])) << i << " and " << j << ": " << where;
        }
    }
}

TEST(WindowLayout, WindowsWithPlacesOfTheirOwnAreLeftFree)
{
    // The user put one window at the top right and one in the middle of the screen.
    const wxRect area(0, 0, 1024, 768);
    const std::vector<wxRect> own = {{800, 0, 224, 300}, {300, 300, 300, 200}};
    CWindowLayout layout(area);
    for (const wxRect& rect : own)
        layout.AddOccupied(rect);
    std::vector<wxRect> placed;
    for (const wxSize& size : DefaultWindows(1))
        placed.emplace_back(layout.Place(size), size);
    for (size_t i = 0; i < placed.size(); ++i)
    {
        EXPECT_TRUE(area.Contains(placed[i])) << i << ": " << Describe(placed);
        for (const wxRect& rect : own)
            EXPECT_FALSE(placed[i].Intersects(rect)) << i << ": " << Describe(placed);
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].Intersects(placed[j])) << i << " and " << j << ": " << Describe(placed);
    }
}

TEST(WindowLayout, WhereNothingIsFreeTheWindowCoversTheLeastAndStaysOnTheScreen)
{
    const wxRect area(0, 0, 400, 300);
    CWindowLayout layout(area);
    layout.AddOccupied(wxRect(0, 0, 400, 200));   // all but a strip of 100 at the bottom
    const wxPoint place = layout.Place(wxSize(150, 150));
    EXPECT_TRUE(area.Contains(wxRect(place, wxSize(150, 150))));
    EXPECT_EQ(place.y, 150) << "as low as it goes: 50 rows covered, not more";
    // Larger than the area: it starts at the area's corner.
    EXPECT_EQ(layout.Place(wxSize(500, 400)), wxPoint(0, 0));
}

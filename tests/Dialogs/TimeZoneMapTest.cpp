// The time-zone world map in a real window: where cities land, zooming onto a city, picking
// the nearest city with the mouse and the keyboard, the highlighted zone band and the events
// the map sends its parent.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <libical/ical.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/TimeZoneMap.h"
#include "DialogTestSupport.h"

namespace
{
// Drives a CTimeZoneMap in a shown frame and checks its state after made-up input. Mouse and Key
// hand events straight to the map's handler, so the view and the selection have changed when they
// return, while the events for the parent are queued and reach m_Events only once PumpEvents runs.
// Two scales meet in the tests: cities and the zoom offset are in full-map pixels, the mouse is in
// control pixels, and three of the former make one of the latter until the map is zoomed. Project
// is tested without a window, as it works on plain numbers.
class TimeZoneMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Map", wxPoint(40, 40), wxDefaultSize);
        m_Map = new CTimeZoneMap(m_Frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_Map);
        m_Frame->SetSizerAndFit(sizer);
        // The map's command events travel up to its parent, the frame. Their values are copied
        // because the event object does not outlive the handler.
        m_Frame->Bind(wxEVT_CUSTOM_EVENT, [this](wxCommandEvent& event) {
            m_Events.push_back({event.GetId(), event.GetString(), event.GetInt()});
        });
        m_Frame->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Frame->GetHandle()); });
        PumpEvents(50);
        m_Size = CTimeZoneMap::GetMapSize();
        // A fatal failure here makes googletest skip the test body but still run TearDown, so the
        // tests do not calculate with an empty map.
        ASSERT_GT(m_Size.x, 0) << "worldmap.png is missing from the resources";
    }
    void TearDown() override
    {
        // A top-level window is deleted only in a later pass of the event loop, so the loop has to
        // run before the next test builds its frame. The map is a child of the frame and goes with
        // it.
        m_Frame->Destroy();
        PumpEvents(20);
    }
    // The event goes to the handler directly; the real pointer does not move. A drag needs
    // leftHeld, since a motion event otherwise says that no button is down, while a left press
    // sets the flag by itself.
    void Mouse(wxEventType type, const wxPoint& at, bool leftHeld = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = leftHeld || type == wxEVT_LEFT_DOWN;
        event.SetEventObject(m_Map);
        m_Map->GetEventHandler()->ProcessEvent(event);
    }
    void Key(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(m_Map);
        m_Map->GetEventHandler()->ProcessEvent(event);
    }
    // The result counts as GetSelectedCity() does, so the two can be compared; -1 means that no
    // city has the name.
    int CityIndex(const wxString& name) const
    {
        const CCityPosArray& cities = m_Map->GetCities();
        for (size_t i = 0; i < cities.size(); ++i)
            if (cities[i]->strName == name)
                return int(i);
        return -1;
    }
    // The control position that shows the full-map point, zoomed or not.
    wxPoint OnControl(const wxPoint& onMap) const
    {
        // With the offset at (600, 100) the map point (650, 130) shows at (50, 30). Zoomed out it
        // shows at (216, 43), and the remainder of the division is lost.
        return m_Map->IsZoomed() ? onMap - m_Map->GetZoomOffset() : wxPoint(onMap.x / 3, onMap.y / 3);
    }
    // Reads the bitmap the map draws into rather than the screen, so a window lying over the frame
    // does not matter. The point has to lie inside the bitmap.
    wxColour TargetPixel(const wxPoint& at) const
    {
        const wxImage image = m_Map->GetTarget().ConvertToImage();
        return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y));
    }

    // The red centre of the marker, in either theme (no colour of the map is so red).
    static bool IsMarker(const wxColour& colour)
    {
        const bool red = colour.Red() > 180 && colour.Green() < 110 && colour.Blue() < 110;
        // The colour is reported here because the caller's EXPECT_TRUE could only say "false".
        if (!red)
            ADD_FAILURE() << "not the marker: " << colour.GetAsString(wxC2S_CSS_SYNTAX);
        return red;
    }

    struct Sent
    {
        int id;
        wxString text;
        int number;
    };

    CDialogTestContext m_Context;
    wxFrame* m_Frame = nullptr;
    CTimeZoneMap* m_Map = nullptr;
    wxSize m_Size;
    std::vector<Sent> m_Events;
};
}   // namespace

// 1800 pixels for 360 degrees make 5 pixels a degree, and longitude 0 lies 30 pixels left of the
// middle. Helsinki comes to 870 + 24.9667 * 5 = 994.8, cut to 994, not rounded. Longitude -180
// comes to -30 and wraps by the map's width to 1770. Latitude is not linear: Helsinki lies 345
// pixels above the equator, where 5 pixels a degree would give about 301.
TEST(TimeZoneMapProjection, PlacesPlacesOnTheMap)
{
    // The scale is passed besides the size because the shifts of 30 and 64 pixels are fixed
    // amounts that grow with it: a map of 3600 by 1800 at scale 2 has its origin at 1800 - 60 and
    // 900 + 128.
    const wxSize map(1800, 900);
    struct Case
    {
        double latitude, longitude;
        wxPoint expected;
    } cases[] = {
        {0, 0, {870, 514}},                // the equator lies 64 pixels below the middle
        {0, -180, {1770, 514}},            // -180 wraps round to the right end...
        {0, 180, {1770, 514}},             // ...where +180 lands too
        {0, -174, {0, 514}},               // the image's left edge
        {60.1667, 24.9667, {994, 169}},    // Helsinki
        {-33.8667, 151.2167, {1626, 690}}, // Sydney
        {40.7142, -74.0064, {499, 298}},   // New York
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTimeZoneMap::Project(c.latitude, c.longitude, map, 1.0), c.expected)
            << c.latitude << ", " << c.longitude;
    // At a display scale of 2 the map is twice as big and the constants double.
    EXPECT_EQ(CTimeZoneMap::Project(0, 0, wxSize(3600, 1800), 2.0), wxPoint(1740, 1028));
}

TEST_F(TimeZoneMapTest, HasACityForEveryBuiltInZoneAndAThirdOfTheMapsSize)
{
    icalarray* builtin = icaltimezone_get_builtin_timezones();
    // The expected count comes from libical itself, since the number of zones depends on the
    // installed tz data; the next line only guards against a nearly empty list.
    ASSERT_EQ(m_Map->GetCities().size(), builtin->num_elements);
    EXPECT_GE(m_Map->GetCities().size(), 300u);
    std::set<wxString> names;
    for (const auto& city : m_Map->GetCities())
    {
        names.insert(city->strName);
        EXPECT_TRUE(city->x >= 0 && city->x < m_Size.x) << city->strName;
        EXPECT_NE(city->timezone, nullptr);
    }
    EXPECT_EQ(names.count("Europe/Helsinki"), 1u);
    // The control and its bitmap round differently. For a width of 1800 the control gets int(599.4
    // + 0.5) = 599 pixels and the bitmap 600.
    EXPECT_EQ(m_Map->GetSize(), wxSize(int(m_Size.x * 0.333 + 0.5), int(m_Size.y * 0.333 + 0.5)));
    EXPECT_EQ(m_Map->GetTarget().GetSize(), wxSize(m_Size.x / 3, m_Size.y / 3));
}

TEST_F(TimeZoneMapTest, SelectingACityZoomsOntoItAndKeepsTheViewInsideTheMap)
{
    struct Case
    {
        const char* name;
    } cases[] = {{"Europe/Berlin"}, {"Pacific/Auckland"}, {"Antarctica/McMurdo"}, {"America/Anchorage"}};
    // These show that the limits were really put to the test. Without a city near the right and
    // the bottom edge, the std::min below would change nothing and the loop would prove less than
    // it seems to.
    bool clippedRight = false, clippedBottom = false;
    for (const Case& c : cases)
    {
        m_Map->SelectCity(c.name);
        const int index = CityIndex(c.name);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(m_Map->GetSelectedCity(), index);
        EXPECT_TRUE(m_Map->IsZoomed());
        const CityPos& city = *m_Map->GetCities()[index];
        // The view is a third of the map each way, so its corner belongs a sixth before the city.
        // On a map 1800 wide a city at 937 gives 637; one at 1743 gives 1443 and is held at 1200,
        // the last offset that still fills a view of 600.
        const wxPoint wanted(city.x - m_Size.x / 6, city.y - m_Size.y / 6);
        const wxPoint offset = m_Map->GetZoomOffset();
        EXPECT_EQ(offset.x, std::max(0, std::min(wanted.x, 2 * m_Size.x / 3))) << c.name;
        EXPECT_EQ(offset.y, std::max(0, std::min(wanted.y, 2 * m_Size.y / 3))) << c.name;
        clippedRight |= wanted.x > 2 * m_Size.x / 3;
        clippedBottom |= wanted.y > 2 * m_Size.y / 3;
    }
    EXPECT_TRUE(clippedRight && clippedBottom) << "the cases no longer reach the right and bottom edges";
    EXPECT_TRUE(m_Events.empty()) << "selecting from code sends nothing";
}

TEST_F(TimeZoneMapTest, AnEmptyOrUnknownNameShowsTheWholeMapWithoutAMarker)
{
    for (const char* name : {"", "Nowhere/Atlantis"})
    {
        // A real city is selected first so that the second call has a zoom and a selection to
        // undo.
        m_Map->SelectCity("Asia/Tokyo");
        m_Map->SelectCity(name);
        EXPECT_EQ(m_Map->GetSelectedCity(), -1) << name;
        EXPECT_FALSE(m_Map->IsZoomed()) << name;
    }
}

TEST_F(TimeZoneMapTest, AClickPicksTheNearestCityZoomsInAndTellsTheParent)
{
    const int tokyo = CityIndex("Asia/Tokyo");
    ASSERT_GE(tokyo, 0);
    const CityPos& city = *m_Map->GetCities()[tokyo];
    // Two full-map pixels off the city, which is nearer than any other.
    const wxPoint press = OnControl(wxPoint(city.x + 3, city.y));
    Mouse(wxEVT_LEFT_DOWN, press);
    Mouse(wxEVT_LEFT_UP, press);
    EXPECT_EQ(m_Map->GetSelectedCity(), tokyo);
    EXPECT_TRUE(m_Map->IsZoomed());
    // The view is centred on the point pressed, not on the city picked, so the press is turned
    // back into map pixels first.
    const wxPoint wanted(press.x * 3 - m_Size.x / 6, press.y * 3 - m_Size.y / 6);
    EXPECT_EQ(m_Map->GetZoomOffset(), wxPoint(std::max(0, std::min(wanted.x, 2 * m_Size.x / 3)),
                                              std::max(0, std::min(wanted.y, 2 * m_Size.y / 3))));
    EXPECT_TRUE(m_Events.empty()) << "the event is queued, not sent at once";
    PumpEvents(20);
    ASSERT_EQ(m_Events.size(), 1u);
    EXPECT_EQ(m_Events[0].id, CUSTOM_EVENT_CITY_PICKED);
    EXPECT_EQ(m_Events[0].text, "Asia/Tokyo");
    // The marker sits on the city of the zoomed view.
    EXPECT_TRUE(IsMarker(TargetPixel(wxPoint(city.x, city.y) - m_Map->GetZoomOffset())));

    // A double click adds one event and no second pick. It carries the index of the selected city
    // as its number instead of a name.
    Mouse(wxEVT_LEFT_DCLICK, press);
    PumpEvents(20);
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[1].id, CUSTOM_EVENT_MAP_DCLICK);
    EXPECT_EQ(m_Events[1].number, tokyo);
}

TEST_F(TimeZoneMapTest, OfTwoCitiesAsNearTheEarlierOneWins)
{
    // A point halfway between two cities, with no third city nearer.
    const CCityPosArray& cities = m_Map->GetCities();
    auto distance = [](const CityPos& c, const wxPoint& p) {
        return (long long)(c.x - p.x) * (c.x - p.x) + (long long)(c.y - p.y) * (c.y - p.y);
    };
    int first = -1;
    wxPoint middle;
    for (size_t i = 0; i < cities.size() && first < 0; ++i)
        for (size_t j = i + 1; j < cities.size() && first < 0; ++j)
        {
            const CityPos &a = *cities[i], &b = *cities[j];
            if (a.x == b.x && a.y == b.y)
                continue;
            // Both sums must be even, or the middle would be cut to a pixel nearer to one of the
            // two. Cities at (100, 200) and (104, 206) give (102, 203), at a squared distance of
            // 13 from each.
            if ((a.x + b.x) % 2 || (a.y + b.y) % 2 || std::abs(a.x - b.x) + std::abs(a.y - b.y) > 40)
                continue;
            const wxPoint m((a.x + b.x) / 2, (a.y + b.y) / 2);
            bool nearest = true;
            // The loop meets a and b as well. Both are exactly as far as a, so >= lets them pass
            // and turns down only a middle with a nearer third city.
            for (const auto& other : cities)
                nearest &= distance(*other, m) >= distance(a, m);
            if (nearest)
            {
                first = int(i);
                middle = m;
            }
        }
    ASSERT_GE(first, 0) << "no two cities lie as near to a point";
    m_Map->SelectCity(cities[first]->strName);   // zoomed: control pixels are map pixels
    // Only the zoomed view can hit the middle exactly. Zoomed out, a press stands for multiples of
    // three and could break the tie.
    Mouse(wxEVT_LEFT_DOWN, middle - m_Map->GetZoomOffset());
    Mouse(wxEVT_LEFT_UP, middle - m_Map->GetZoomOffset());
    EXPECT_EQ(m_Map->GetSelectedCity(), first);
}

// Zooming out changes the view but not the selection, and the marker is drawn again at the new
// scale: a city at (994, 169) has it at (331, 56).
TEST_F(TimeZoneMapTest, ARightClickZoomsOutAndKeepsTheMarkerAtTheCitysThirdSizePlace)
{
    m_Map->SelectCity("Europe/Helsinki");
    const CityPos& city = *m_Map->GetCities()[CityIndex("Europe/Helsinki")];
    Mouse(wxEVT_RIGHT_DOWN, wxPoint(10, 10));
    EXPECT_FALSE(m_Map->IsZoomed());
    EXPECT_EQ(m_Map->GetSelectedCity(), CityIndex("Europe/Helsinki"));
    EXPECT_TRUE(IsMarker(TargetPixel(wxPoint(city.x / 3, city.y / 3))));
}

TEST_F(TimeZoneMapTest, TheBandUnderThePointerIsHighlightedAndOpenSeaClearsIt)
{
    const CityPos& berlin = *m_Map->GetCities()[CityIndex("Europe/Berlin")];
    const wxPoint land(berlin.x / 3, berlin.y / 3);
    const wxPoint sea = OnControl(CTimeZoneMap::Project(-40, -130, m_Size, 1.0));   // the South Pacific
    // Taken before the pointer enters and with no city selected, so no marker covers the pixel and
    // a later difference comes from the band.
    const wxColour before = TargetPixel(land);
    Mouse(wxEVT_MOTION, land);
    EXPECT_GE(m_Map->GetHoveredZone(), 0);
    EXPECT_NE(TargetPixel(land), before) << "the band is drawn over the map";
    Mouse(wxEVT_MOTION, sea);
    EXPECT_EQ(m_Map->GetHoveredZone(), -1);
    EXPECT_EQ(TargetPixel(land), before);
    // Outside the picture there is no band either.
    Mouse(wxEVT_MOTION, land);
    // Each way of leaving starts from a highlighted band again; with -1 already there, the check
    // would pass without the map doing anything.
    Mouse(wxEVT_MOTION, wxPoint(-5, m_Size.y + 40));
    EXPECT_EQ(m_Map->GetHoveredZone(), -1);
    Mouse(wxEVT_MOTION, land);
    Mouse(wxEVT_LEAVE_WINDOW, land);
    EXPECT_EQ(m_Map->GetHoveredZone(), -1);
}

TEST_F(TimeZoneMapTest, DraggingMovesTheZoomedViewWithinTheMap)
{
    m_Map->SelectCity("Europe/Berlin");
    const wxPoint start = m_Map->GetZoomOffset();
    const wxPoint press(200, 100);
    Mouse(wxEVT_LEFT_DOWN, press);
    Mouse(wxEVT_MOTION, press + wxPoint(-50, 30), true);
    // The picture follows the pointer, so the offset moves the other way: 50 pixels to the left
    // add 50 to x. The sum starts from the offset before the press, so pressing on a zoomed map
    // must not move the view.
    EXPECT_EQ(m_Map->GetZoomOffset(), start + wxPoint(50, -30));
    // Far past two edges at once: x stops at two thirds of the map and y at 0.
    Mouse(wxEVT_MOTION, press + wxPoint(-5000, 5000), true);
    EXPECT_EQ(m_Map->GetZoomOffset(), wxPoint(2 * m_Size.x / 3, 0));
    Mouse(wxEVT_LEFT_UP, press);
}

TEST_F(TimeZoneMapTest, TheKeyboardMovesTheViewPicksTheCityAtItsCentreAndConfirms)
{
    m_Map->SelectCity("Europe/Paris");
    const wxPoint start = m_Map->GetZoomOffset();
    Key(WXK_RIGHT);
    // A key press moves the view by a twelfth of its width: 1800 / 36 = 50 pixels of 600.
    EXPECT_EQ(m_Map->GetZoomOffset().x, start.x + m_Size.x / 36);
    const wxPoint centre = m_Map->GetZoomOffset() + wxPoint(m_Size.x / 6, m_Size.y / 6);
    const CityPos& picked = *m_Map->GetCities()[m_Map->GetSelectedCity()];
    // Compared with every city instead of a fixed name, because the nearest one depends on the tz
    // data and the picture's size. Equal distances pass.
    for (const auto& city : m_Map->GetCities())
        EXPECT_GE((city->x - centre.x) * (city->x - centre.x) + (city->y - centre.y) * (city->y - centre.y),
                  (picked.x - centre.x) * (picked.x - centre.x) + (picked.y - centre.y) * (picked.y - centre.y));
    Key('-');
    EXPECT_FALSE(m_Map->IsZoomed());
    Key(WXK_RETURN);
    PumpEvents(20);
    // One event is the arrow key's pick and one is Return's confirmation; SelectCity and zooming
    // out add none.
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[0].id, CUSTOM_EVENT_CITY_PICKED);
    EXPECT_EQ(m_Events[0].text, picked.strName);
    EXPECT_EQ(m_Events[1].id, CUSTOM_EVENT_MAP_DCLICK);
}

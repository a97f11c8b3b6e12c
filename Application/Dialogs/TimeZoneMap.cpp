/*
 * Shows a world map on which the user picks a time zone's city, either whole at a third of its
 * size or zoomed in to a third of its width and height at full size. City positions and
 * m_ZoomOffset are in pixels of the full-size map; mouse points are in pixels of the view. The
 * mouse and key handlers change the zoom, offset, selected city and hovered zone, then call
 * UpdateTargetMap before Refresh, since OnPaint only copies m_Target and adds the focus frame.
 * Picks and double clicks leave as queued command events.
 */
#include "Application/Dialogs/TimeZoneMap.h"

#include <cmath>

#include <libical/ical.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTimeZoneMap, wxControl);

wxBEGIN_EVENT_TABLE(CTimeZoneMap, wxControl)
    EVT_PAINT(CTimeZoneMap::OnPaint)
    EVT_ERASE_BACKGROUND(CTimeZoneMap::OnEraseBackground)
    EVT_LEFT_DOWN(CTimeZoneMap::OnLeftDown)
    EVT_LEFT_UP(CTimeZoneMap::OnLeftUp)
    EVT_LEFT_DCLICK(CTimeZoneMap::OnLeftDClick)
    EVT_RIGHT_DOWN(CTimeZoneMap::OnRightDown)
    EVT_MOTION(CTimeZoneMap::OnMouseMove)
    EVT_LEAVE_WINDOW(CTimeZoneMap::OnLeave)
    EVT_MOUSE_CAPTURE_LOST(CTimeZoneMap::OnCaptureLost)
    EVT_KEY_DOWN(CTimeZoneMap::OnKeyDown)
    EVT_SET_FOCUS(CTimeZoneMap::OnFocus)
    EVT_KILL_FOCUS(CTimeZoneMap::OnFocus)
wxEND_EVENT_TABLE()

wxBitmap CTimeZoneMap::c_WorldMap;
// The images are static: the first map made loads them and later ones share them.
wxBitmap CTimeZoneMap::c_TimeZones;
wxImage CTimeZoneMap::c_TimeZoneMasks;
wxBitmap CTimeZoneMap::c_City;
bool CTimeZoneMap::c_Loaded = false;

namespace
{
// A band pixel belongs to its band above this alpha.
constexpr int c_BandAlpha = 10;
}

CTimeZoneMap::CTimeZoneMap(wxWindow* pParent, wxWindowID id)
{
    wxStopWatch watch;
    // The map is painted whole from m_Target: nothing to erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Loaded first: whether Tab reaches the map (it has a map to pick on) is settled when the
    // native window is made.
    if (!c_Loaded)
        LoadImages();
    Create(pParent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS);
    BuildCities();
    UpdateTargetMap();
    SetInitialSize(DoGetBestSize());
    CLog::DebugArgs("Created timezone control in %i ms", int(watch.Time()));
}

void CTimeZoneMap::LoadImages()
{
    wxBusyCursor busy;
    // Set before the loading, so a failed load is not tried again by the next map; the images then
    // stay invalid and the methods test for that.
    c_Loaded = true;
    c_WorldMap = CImageTools::LoadBitmapFromResources("worldmap.png", false, true);
    // The same picture is loaded twice: as an image, whose alpha HitTest reads, and as a bitmap
    // for drawing.
    c_TimeZoneMasks = CImageTools::LoadImageFromResources("timezones.png", false, true);
    if (c_TimeZoneMasks.IsOk() && !c_TimeZoneMasks.HasAlpha())
        c_TimeZoneMasks.InitAlpha();
    c_TimeZones = CImageTools::LoadBitmapFromResources("timezones.png", false, true);
    c_City = CImageTools::LoadBitmapFromResources("target.png", false, true);
    for (wxBitmap* bitmap : {&c_WorldMap, &c_TimeZones, &c_City})
        if (bitmap->IsOk())
            CImageTools::PreMultiplyAlpha(*bitmap);
    if (!c_WorldMap.IsOk())
        CLog::Error("Unable to load the world map \"worldmap.png\" from the resources");
}

wxSize CTimeZoneMap::GetMapSize()
{
    return c_WorldMap.IsOk() ? c_WorldMap.GetSize() : wxSize(0, 0);
}

// Turns degrees into a pixel of the full-size map. With a map of 1800 x 900 and scale 1, latitude
// 0 and longitude 0 give x = (1800 + 900 - 30) % 1800 = 870 and y = 64 + 450 = 514. An empty map
// gives (0, 0).
wxPoint CTimeZoneMap::Project(double latitude, double longitude, const wxSize& map, double scale)
{
    const int w = map.x, h = map.y;
    if (w <= 0 || h <= 0)
        return wxPoint();
    // Longitude -180 lies 30 scaled pixels left of the image's left edge and wraps to its
    // right end; adding W first keeps the value positive before the wrap.
    int x = int(w + (180.0 + longitude) / 360.0 * w - 30 * scale);
    // At longitude -180 the sum is 1800 + 0 - 30 = 1770 on a map 1800 wide, and at +180 it is
    // 3570, which wraps to the same 1770.
    x %= w;
    // Miller's cylindrical projection; the equator lands at 64 scaled pixels below the middle.
    const double a = 3.141592 * latitude / 180.0;
    const double m = 1.25 * std::log(std::tan(0.4 * a + 0.785398));
    // The division by a negative number turns the axis round: a larger m, further north, gives a
    // smaller y. Latitude 60 gives m = 1.197 and, on a map 900 high, y = 171.
    const int y = int(64 * scale + h * (m - 1.570796) / -3.141592);
    return wxPoint(x, y);
}

// Fills the list from libical's built-in zones. It needs the map's size, so the images must be
// loaded first. m_SelectedCity and the number in the double-click event are indexes into this
// list.
void CTimeZoneMap::BuildCities()
{
    m_CityPositions.clear();
    const wxSize map = GetMapSize();
    if (map.x <= 0 || map.y <= 0)
        return;
    const double scale = CUtil::GetDPIScale();
    icalarray* builtin = icaltimezone_get_builtin_timezones();
    for (size_t i = 0; builtin && i < builtin->num_elements; ++i)
    {
        icaltimezone* zone = static_cast<icaltimezone*>(icalarray_element_at(builtin, i));
        auto city = std::make_unique<CityPos>();
        const char* location = icaltimezone_get_location(zone);
        // A zone without a location keeps an empty name, which SelectCity never matches.
        city->strName = location ? wxString::FromUTF8(location) : wxString();
        const wxPoint at = Project(icaltimezone_get_latitude(zone), icaltimezone_get_longitude(zone), map, scale);
        city->x = at.x;
        city->y = at.y;
        // The zone still belongs to libical's own array; the list only points to it.
        city->timezone = zone;
        m_CityPositions.push_back(std::move(city));
    }
}

wxSize CTimeZoneMap::DoGetBestSize() const
{
    const wxSize map = GetMapSize();
    return wxSize(int(std::lround(map.x * 0.333)), int(std::lround(map.y * 0.333)));
}

// Keeps the zoomed view inside the map. The view is a third of the map, so its top left corner may
// go no further than two thirds: on a map of 1800 x 900, from (0, 0) to (1200, 600).
wxPoint CTimeZoneMap::ClipOffset(const wxPoint& offset) const
{
    const wxSize map = GetMapSize();
    return wxPoint(std::max(0, std::min(offset.x, 2 * map.x / 3)), std::max(0, std::min(offset.y, 2 * map.y / 3)));
}

// Selects the first city with exactly this name and zooms in on it; an empty or unknown name
// clears the selection and shows the whole map. No event is queued, so a parent that calls this
// does not hear its own choice back.
void CTimeZoneMap::SelectCity(const wxString& strName)
{
    m_SelectedCity = -1;
    for (size_t i = 0; i < m_CityPositions.size() && !strName.empty(); ++i)
        if (m_CityPositions[i]->strName == strName)
        {
            m_SelectedCity = int(i);
            break;
        }
    if (m_SelectedCity < 0)
        m_Zoomed = false;
    else
    {
        const wxSize map = GetMapSize();
        const CityPos& city = *m_CityPositions[m_SelectedCity];
        m_Zoomed = true;
        // A sixth of the map is half the view, so the city lands in the middle: a city at (870,
        // 514) on a map of 1800 x 900 gives the offset (570, 364). Near the map's edge the
        // clipping leaves it off centre.
        m_ZoomOffset = ClipOffset(wxPoint(city.x - map.x / 6, city.y - map.y / 6));
    }
    UpdateTargetMap();
    Refresh();
}

// Composes the view in m_Target from the back to the front: map, hovered zone, city marker. It
// does not repaint; the callers call Refresh.
void CTimeZoneMap::UpdateTargetMap()
{
    const wxSize map = GetMapSize();
    const int w = map.x / 3, h = map.y / 3;
    if (w <= 0 || h <= 0)
    {
        m_Target = wxBitmap();
        return;
    }
    m_Target = CImageTools::CreateBitmap(w, h, 0);
    if (!m_Target.IsOk())
        return;
    const wxRect view(0, 0, w, h);
    if (m_Zoomed)
        CImageTools::AlphaBlit(c_WorldMap, wxRect(m_ZoomOffset, wxSize(w, h)), m_Target, view, 0);
    else
        CImageTools::AlphaBlit(c_WorldMap, wxRect(map), m_Target, view, 0);

    if (m_HoveredZone >= 0 && c_TimeZones.IsOk())
    {
        // The zones picture is a column of bands, one per zone, each as high as the map at a third
        // of its size.
        const int top = m_HoveredZone * h;
        // The bands are already at a third of the map's scale, so offset and size are divided by
        // three again and the piece is stretched over the view. Offset (570, 364) with band 2 and
        // h = 300 starts at (190, 721).
        if (m_Zoomed)
            CImageTools::AlphaBlit(c_TimeZones, wxRect(m_ZoomOffset.x / 3, top + m_ZoomOffset.y / 3, w / 3, h / 3),
                                   m_Target, view, 0);
        else
            CImageTools::AlphaBlit(c_TimeZones, wxRect(0, top, w, h), m_Target, view, 0);
    }

    if (m_SelectedCity >= 0 && c_City.IsOk())
    {
        const CityPos& city = *m_CityPositions[m_SelectedCity];
        // Brings the city from map pixels to view pixels; the marker is then centred on that
        // point.
        const wxPoint at = m_Zoomed ? wxPoint(city.x, city.y) - m_ZoomOffset : wxPoint(city.x / 3, city.y / 3);
        const wxSize size = c_City.GetSize();
        CImageTools::AlphaBlit(c_City, wxRect(size), m_Target,
                               wxRect(at - wxPoint(size.x / 2, size.y / 2), size), 0);
    }
}

// Returns the band under a point of the view, or -1 for none. Where bands overlap, the upper one
// in the picture wins.
int CTimeZoneMap::HitTest(const wxPoint& p) const
{
    if (!c_TimeZoneMasks.IsOk() || !c_TimeZoneMasks.HasAlpha())
        return -1;
    const wxSize map = GetMapSize();
    const int w = map.x / 3, h = map.y / 3;
    // An unzoomed view has the bands' own scale, so the point is used as it is; a zoomed one is
    // first moved by the offset, then divided by three.
    const wxPoint at = m_Zoomed ? wxPoint((p.x + m_ZoomOffset.x) / 3, (p.y + m_ZoomOffset.y) / 3) : p;
    if (h <= 0 || at.x < 0 || at.y < 0 || at.x >= w || at.y >= h || at.x >= c_TimeZoneMasks.GetWidth())
        return -1;
    // Only whole bands count, which keeps the row read below inside the picture.
    const int bands = c_TimeZoneMasks.GetHeight() / h;
    for (int i = 0; i < bands; ++i)
        if (c_TimeZoneMasks.GetAlpha(at.x, at.y + i * h) > c_BandAlpha)
            return i;
    return -1;
}

// Takes a point of the full-size map, not of the view. Returns -1 only when there are no cities.
int CTimeZoneMap::NearestCity(const wxPoint& p) const
{
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < m_CityPositions.size(); ++i)
    {
        // Squared distances order the cities as well as real ones would, without a root; the wide
        // type keeps the squares from overflowing.
        const long long dx = m_CityPositions[i]->x - p.x, dy = m_CityPositions[i]->y - p.y;
        const long long distance = dx * dx + dy * dy;
        // Strictly nearer only: of two cities as near, the earlier one wins.
        if (best < 0 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void CTimeZoneMap::QueueEvent(int id, const wxString& text, int number)
{
    auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, id);
    event->SetEventObject(this);
    event->SetString(text);
    event->SetInt(number);
    // Queued, so the parent hears of it after the handler that caused it has returned.
    wxQueueEvent(this, event);
}

// Composes the view anew only when the zone changes, as this runs on mouse moves. The caller
// repaints.
void CTimeZoneMap::SetHover(int zone)
{
    if (zone == m_HoveredZone)
        return;
    m_HoveredZone = zone;
    UpdateTargetMap();
}

void CTimeZoneMap::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_Target.IsOk())
        dc.DrawBitmap(m_Target, 0, 0, false);
    if (HasFocus())
    {
        // The theme's selection colour, two pixels wide: a dotted focus line is lost on a map.
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The two-pixel pen straddles the rectangle's line, so one pixel less on each side keeps
        // the frame inside the window.
        dc.DrawRectangle(wxRect(GetClientSize()).Deflate(1));
    }
}

void CTimeZoneMap::OnLeftDown(wxMouseEvent& event)
{
    if (!HasFocus() && AcceptsFocusFromKeyboard())
        SetFocus();
    const wxPoint p = event.GetPosition();
    m_LeftDown = true;
    m_DragStart = p;
    // With the mouse captured, a drag that leaves the window still sends its moves and its release
    // here.
    if (!HasCapture())
        CaptureMouse();
    const wxPoint onMap = m_Zoomed ? p + m_ZoomOffset : wxPoint(p.x * 3, p.y * 3);
    // The city is looked up in map pixels before the zoom changes: an unzoomed click at (290, 171)
    // means (870, 513). In a zoomed view a click picks a city without moving the view.
    m_SelectedCity = NearestCity(onMap);
    if (!m_Zoomed)
    {
        const wxSize map = GetMapSize();
        m_Zoomed = true;
        m_ZoomOffset = ClipOffset(onMap - wxPoint(map.x / 6, map.y / 6));
    }
    // Taken after zooming in, so a drag that follows the zooming click moves the new view.
    m_DragStartOffset = m_ZoomOffset;
    m_HoveredZone = -1;
    UpdateTargetMap();
    Refresh();
    QueueEvent(CUSTOM_EVENT_CITY_PICKED, m_SelectedCity >= 0 ? m_CityPositions[m_SelectedCity]->strName : wxString(),
               0);
}

void CTimeZoneMap::OnLeftUp(wxMouseEvent&)
{
    m_LeftDown = false;
    if (HasCapture())
        ReleaseMouse();
}

// The first click of the pair has already picked the city, so the event only carries its index, or
// -1 when there is none.
void CTimeZoneMap::OnLeftDClick(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
    m_LeftDown = false;
    QueueEvent(CUSTOM_EVENT_MAP_DCLICK, wxString(), m_SelectedCity);
}

// Zooms out but keeps the selected city, whose marker then shows on the whole map.
void CTimeZoneMap::OnRightDown(wxMouseEvent&)
{
    m_Zoomed = false;
    m_HoveredZone = -1;
    UpdateTargetMap();
    Refresh();
}

void CTimeZoneMap::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    // The button's real state is asked too, so a release that was missed does not leave the map
    // dragging.
    if (m_LeftDown && event.LeftIsDown())
    {
        // Counted from the start of the drag, not from the last move, so clipping at an edge adds
        // up no error. A drag from x = 300 to 350 with a start offset of 570 gives 520: the map
        // follows the pointer.
        m_ZoomOffset = ClipOffset(m_DragStartOffset + m_DragStart - p);
        CLog::DebugArgs("ZoomOffset: %i,%i  Pos: %i,%i", m_ZoomOffset.x, m_ZoomOffset.y, p.x, p.y);
        UpdateTargetMap();
    }
    else
    {
        const int zone = HitTest(p);
        if (zone >= 0)
            SetHover(zone);
        else
        {
            m_HoveredZone = -1;
            UpdateTargetMap();
        }
    }
    Refresh();
}

void CTimeZoneMap::OnLeave(wxMouseEvent&)
{
    m_HoveredZone = -1;
    UpdateTargetMap();
    Refresh();
}

// The capture is already gone here, so it must not be released again; only the drag ends. The
// toolkit expects a window that captures the mouse to handle this event.
void CTimeZoneMap::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_LeftDown = false;
}

void CTimeZoneMap::OnKeyDown(wxKeyEvent& event)
{
    const wxSize map = GetMapSize();
    if (map.x <= 0 || m_CityPositions.empty())
    {
        event.Skip();
        return;
    }
    // Half the zoomed view, the distance from its corner to its centre.
    const wxPoint half(map.x / 6, map.y / 6);
    // The view's centre on the full-size map; the keys move it and pick the city nearest to it.
    wxPoint centre = m_Zoomed ? m_ZoomOffset + half
                              : (m_SelectedCity >= 0 ? wxPoint(m_CityPositions[m_SelectedCity]->x,
                                                               m_CityPositions[m_SelectedCity]->y)
                                                     : wxPoint(map.x / 2, map.y / 2));
    // A twelfth of the view's width, used for both directions: 50 pixels on a map 1800 wide.
    const int step = std::max(1, map.x / 36);
    bool move = true;
    switch (event.GetKeyCode())
    {
    // From the whole map an arrow key only zooms in, at the selected city or else the map's
    // middle; the next press moves.
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: centre.x -= m_Zoomed ? step : 0; break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: centre.x += m_Zoomed ? step : 0; break;
    case WXK_UP:
    case WXK_NUMPAD_UP: centre.y -= m_Zoomed ? step : 0; break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: centre.y += m_Zoomed ? step : 0; break;
    case '+':
    case '=':
    case WXK_NUMPAD_ADD: break;
    case '-':
    case WXK_NUMPAD_SUBTRACT:
        // Zooming out keeps the selection and returns before the code below, so no city is picked.
        m_Zoomed = false;
        m_HoveredZone = -1;
        UpdateTargetMap();
        Refresh();
        return;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: QueueEvent(CUSTOM_EVENT_MAP_DCLICK, wxString(), m_SelectedCity); return;
    // The window asks for all keys (wxWANTS_CHARS), so Tab arrives here and has to move the focus
    // itself.
    case WXK_TAB:
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    default: move = false; break;
    }
    if (!move)
    {
        event.Skip();
        return;
    }
    m_Zoomed = true;
    m_ZoomOffset = ClipOffset(centre - half);
    // Looked up from the clipped offset, so the city is the one nearest to the middle of what is
    // really shown. The list is not empty, as tested at the top, so the index is valid below.
    m_SelectedCity = NearestCity(m_ZoomOffset + half);
    m_HoveredZone = -1;
    UpdateTargetMap();
    Refresh();
    QueueEvent(CUSTOM_EVENT_CITY_PICKED, m_CityPositions[m_SelectedCity]->strName, 0);
}

void CTimeZoneMap::OnFocus(wxFocusEvent& event)
{
    // Draws or removes the focus frame, which only OnPaint paints.
    Refresh();
    event.Skip();
}

#pragma once
// CTimeZoneMap: a world map to choose a time zone on. Every zone of libical's built-in table
// is a city at its location; pointing at the map highlights the band of the zone offset under
// the pointer, a click selects the nearest city and zooms in three times, a drag moves the
// zoomed view, a right click zooms out. A click queues custom event 2015 (string: the city's
// location name), a double click event 2016 (int: the selected city); both reach the parent.
// From the keyboard: the arrows move the view (zooming in first), + and - zoom, Space and
// Enter act as the double click, Tab moves on.
//
// The images are shared by every map and loaded once, by the first map made: "worldmap.png"
// (W x H), "timezones.png" (one band mask of W/3 x H/3 per offset, stacked top to bottom) and
// "target.png" (the marker). The control shows a third of that: the whole map scaled to a
// third, or, zoomed, a W/3 x H/3 part of the full-size map. GUI thread only.
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

typedef struct _icaltimezone icaltimezone;

// One city: a zone's location on the full-size map.
struct CityPos
{
    wxString strName;                   // the zone's location name (Europe/Helsinki)
    int x = 0;                          // full-size map pixels
    int y = 0;
    icaltimezone* timezone = nullptr;   // libical's zone; not owned
};
typedef std::vector<std::unique_ptr<CityPos>> CCityPosArray;

class CTimeZoneMap : public wxControl
{
public:
    CTimeZoneMap() = default;   // for the toolkit's object factory
    CTimeZoneMap(wxWindow* pParent, wxWindowID id);

    // Selects the first city of that name and zooms onto it; an empty or unknown name shows
    // the whole map with nothing selected. Sends no event.
    void SelectCity(const wxString& strName);
    // Rebuilds the picture the control paints.
    void UpdateTargetMap();

    int GetSelectedCity() const { return m_SelectedCity; }
    int GetHoveredZone() const { return m_HoveredZone; }
    bool IsZoomed() const { return m_Zoomed; }
    const wxPoint& GetZoomOffset() const { return m_ZoomOffset; }
    const CCityPosArray& GetCities() const { return m_CityPositions; }
    const wxBitmap& GetTarget() const { return m_Target; }
    // The full-size map's size (W x H); 0 x 0 when its image is missing.
    static wxSize GetMapSize();
    // The full-size map position of a place (degrees) for a map of W x H at display scale s.
    static wxPoint Project(double latitude, double longitude, const wxSize& map, double scale);

protected:
    wxSize DoGetBestSize() const override;
    bool AcceptsFocusFromKeyboard() const override { return c_WorldMap.IsOk(); }

private:
    static void LoadImages();
    void BuildCities();
    // The view's offset kept inside the full-size map.
    wxPoint ClipOffset(const wxPoint& offset) const;
    // The band under the control position p, -1 for none.
    int HitTest(const wxPoint& p) const;
    // The city nearest to the full-size map position, -1 without cities.
    int NearestCity(const wxPoint& p) const;
    void QueueEvent(int id, const wxString& text, int number);
    void SetHover(int zone);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    wxBitmap m_Target;               // what OnPaint draws, W/3 x H/3
    int m_HoveredZone = -1;          // highlighted band, -1 for none
    int m_SelectedCity = -1;         // index into m_CityPositions, -1 for none
    bool m_Zoomed = false;           // a third of the full-size map instead of the whole map
    wxPoint m_ZoomOffset;            // top left of the zoomed view on the full-size map
    bool m_LeftDown = false;         // dragging
    wxPoint m_DragStart;             // pointer when the button went down
    wxPoint m_DragStartOffset;       // m_ZoomOffset then
    CCityPosArray m_CityPositions;   // one per built-in zone, in libical's order

    static wxBitmap c_WorldMap;      // full size, W x H
    static wxBitmap c_TimeZones;     // the band masks, premultiplied for composing
    static wxImage c_TimeZoneMasks;  // the same with its alpha plane, for the hit test
    static wxBitmap c_City;          // the marker, premultiplied
    static bool c_Loaded;

    wxDECLARE_DYNAMIC_CLASS(CTimeZoneMap);
    wxDECLARE_EVENT_TABLE();
};

#pragma once
// CWindowManager: where every skin window was, how big it was, which screen edges it touched
// and which window it hung below, kept in "windows.ini" of the settings folder, one set per
// screen layout.
//
// A window is known by its key, the skin name, "::" and the window id ("Glass::Calendar").
// Its screen group is "Default" when its SaveWindowPosition setting is 2 (one place for all
// layouts), otherwise the size of the box around all displays ("3840x1080"). The file holds one
// section per window, the group and the key joined by "/":
//   [3840x1080/Glass::Calendar]
//   X=10        left edge in screen pixels (-1 or missing: not stored)
//   Y=20        top edge (the bottom edge of a window that grows upwards)
//   W=200       width at scale 100 %
//   H=150       height at scale 100 %
//   Edge=65540  bits 0-15 the edges touched (EDGE_LEFT 1, EDGE_TOP 2, EDGE_RIGHT 4,
//               EDGE_BOTTOM 8), bits 16 and up the number of their display; 0 none
//   Link=Glass::Month   the key of the window this one hangs below; empty none
// A "/" inside a skin name or window id is written as "_#FS#_". A layout never seen before
// borrows the rectangle of the nearest stored layout until the window is moved there.
//
// Every setter changes memory at once and the file object under the same group and key; the
// file itself is written (through a temporary file renamed over the old one) once a burst of
// changes has been quiet for one second by the program's clock, and at once by Clear, Reload
// and destruction.
//
// GUI thread only; nothing is locked.

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "Application/Core/StringTypes.h"
#include "Application/Settings/Config.h"

class CWindowBase;
class wxFileConfig;

enum eEdge
{
    EDGE_LEFT = 1,
    EDGE_TOP = 2,
    EDGE_RIGHT = 4,
    EDGE_BOTTOM = 8,
};

// Screen group -> window key -> value; CStringMap(Map) and CIndexMap are the program's own.
typedef std::unordered_map<wxString, wxRect> CRectMap;
typedef std::unordered_map<wxString, CRectMap> CRectMapMap;
typedef std::unordered_map<wxString, CIndexMap> CIndexMapMap;

class CWindowManager : public wxEvtHandler
{
public:
    // One display: its whole rectangle and its work area without panels.
    struct Display
    {
        wxRect geometry;
        wxRect clientArea;
    };
    // A visible window as the link and edge rules see it.
    struct Placement
    {
        wxString key;
        wxRect rect;
    };

    static constexpr int c_FlushDelayMs = 1000;

    // settingsFolder: where "windows.ini" lives. Empty maps, no file; the displays are measured.
    explicit CWindowManager(const wxString& settingsFolder);
    ~CWindowManager() override;
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // Empties the maps and closes the file, writing what is still unwritten.
    void Clear();
    // The screen group of the layouts from the union of all displays.
    void UpdateScreenSize();
    // The screen group as a given virtual desktop size ("%ix%i").
    void SetVirtualScreen(const wxSize& size);
    const wxString& GetVirtualScreen() const { return m_VirtualScreen; }
    // Clear(), then opens "windows.ini" (a missing or unreadable file gives an empty store) and
    // fills the maps from it.
    void Reload();
    wxString GetFilePath() const;

    // "Default" for a window with SaveWindowPosition 2, else the virtual desktop size.
    wxString GetGroup(const wxString& skin, const wxString& id) const;
    static wxString GetKey(const wxString& skin, const wxString& id) { return skin + "::" + id; }

    // Whether a rectangle (of this layout or the nearest one) is stored for the window.
    bool HasValue(const wxString& skin, const wxString& id) const;
    // -1 where nothing is stored; while no rectangle at all is in memory, the window's old
    // places of the main settings file.
    wxPoint GetPosition(const wxString& skin, const wxString& id) const;
    wxSize GetSize(const wxString& skin, const wxString& id) const;
    void SetPosition(const wxString& skin, const wxString& id, const wxPoint& point);
    // The size is stored at scale 100 %: divided by the window's WindowScale.
    void SetSize(const wxString& skin, const wxString& id, const wxSize& size);
    int GetEdge(const wxString& skin, const wxString& id) const;
    void SetEdge(const wxString& skin, const wxString& id, int edge);
    wxString GetLink(const wxString& skin, const wxString& id) const;
    void SetLink(const wxString& skin, const wxString& id, const wxString& key);

    // Memory only, by group and key: insert or replace (creating the group), and look up.
    void UpdateRect(const wxString& group, const wxString& key, const wxRect& rect);
    void UpdateEdge(const wxString& group, const wxString& key, int edge);
    void UpdateLink(const wxString& group, const wxString& key, const wxString& link);
    // The stored rectangle, all -1 when there is none. With nearest, a group that does not
    // exist and reads as a screen size borrows the rectangle of the nearest stored layout.
    wxRect FindRect(const wxString& group, const wxString& key, bool nearest) const;
    int FindEdge(const wxString& group, const wxString& key) const;
    wxString FindLink(const wxString& group, const wxString& key) const;

    // Recomputes and stores the link and edge of every visible window of the current skin.
    void UpdateWindowLinks();
    // The window of the array (not the given one) whose key is the given window's stored link;
    // null when it has none or it names no window of the array.
    CWindowBase* GetLinkedWindow(const std::vector<CWindowBase*>& windows, const CWindowBase* window) const;

    // The rules behind UpdateWindowLinks, on given windows and displays:
    // the key of the last window in the list that the window at index hangs directly below
    // (empty for none), and the edge value of a window on the displays.
    static wxString FindLinkAbove(const std::vector<Placement>& windows, size_t index);
    static int CalculateEdge(const wxRect& window, const std::vector<Display>& displays);
    // The displays of the desktop, in their order.
    static std::vector<Display> GetDisplays();
    // "1920x1080" as (1920, 1080); false for anything else ("Default").
    static bool ParseScreenSize(const wxString& group, wxSize& size);

    // The flush timer's work: writes the file once the last change is c_FlushDelayMs old by the
    // program's clock, else waits for the rest. True when it wrote the file.
    bool FlushIfDue();
    void OnTimer(wxTimerEvent& event);

private:
    // The file object's path of a window's section.
    static wxString SectionPath(const wxString& group, const wxString& key);
    // Writes one value into the window's section and starts the flush timer.
    void WriteValue(const wxString& group, const wxString& key, const wxString& name, const wxString& value);
    void WriteValue(const wxString& group, const wxString& key, const wxString& name, long value);
    void ChangedFile();
    bool WriteFile();
    void ReadSection(const wxString& group, const wxString& key);

    wxString m_SettingsFolder;
    wxString m_VirtualScreen;
    CRectMapMap m_Rects;
    CIndexMapMap m_Edges;
    CStringMapMap m_Links;
    std::unique_ptr<wxFileConfig> m_pFileConfig;
    wxTimer m_Timer;
    bool m_Pending = false;         // the file object holds changes not yet written
    int64_t m_LastChangeMs = 0;     // the program's clock at the last change
};

/*
 * Holds the place of each window in three maps (rectangles, edges, links), looked up first by
 * screen group and then by window key, and mirrors them in a wxFileConfig object. Reload fills the
 * maps through the Update methods, which touch memory only; the Set methods change a map and then
 * call WriteValue, which marks the file object as changed and restarts the flush timer.
 * UpdateWindowLinks runs over the visible windows and stores what the static rules FindLinkAbove
 * and CalculateEdge yield. The group comes from m_VirtualScreen, so a change of the displays leads
 * later lookups to another set without touching the maps.
 */
#include "Application/Windows/WindowManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/DisplayAreas.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

namespace
{
const wxRect c_NoRect(-1, -1, -1, -1);

// All four values must be -1. A rectangle with only a size, such as (-1, -1, 200, 150), still
// counts as stored.
bool IsNoRect(const wxRect& rect)
{
    return rect.x == -1 && rect.y == -1 && rect.width == -1 && rect.height == -1;
}

// A whole decimal number that fits an int.
bool ParseInt(const wxString& text, int& value)
{
    // The number is read as a long and then checked against the int range, because a long can be
    // wider than an int. On failure value keeps what it held.
    long number = 0;
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    if (trimmed.empty() || !trimmed.ToLong(&number) || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

const CConfig& Settings()
{
    return CWindowContext::Get().GetSettings();
}

// The sub-groups of the object's current path.
wxArrayString SubGroups(wxFileConfig& config)
{
    // The names are collected before anything is done with them, so a caller may change the
    // config's path while it walks the result without disturbing the enumeration.
    wxArrayString groups;
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
        groups.Add(name);
    return groups;
}
}   // namespace

CWindowManager::CWindowManager(const wxString& settingsFolder) : m_SettingsFolder(settingsFolder), m_Timer(this)
{
    Bind(wxEVT_TIMER, &CWindowManager::OnTimer, this, m_Timer.GetId());
    // GetGroup returns m_VirtualScreen for most settings, so it must hold a size before the first
    // lookup.
    UpdateScreenSize();
}

CWindowManager::~CWindowManager()
{
    m_Timer.Stop();
    Clear();
}

wxString CWindowManager::GetFilePath() const
{
    return wxFileName(m_SettingsFolder, "windows", "ini").GetFullPath();
}

void CWindowManager::Clear()
{
    m_Timer.Stop();
    m_Rects.clear();
    m_Edges.clear();
    m_Links.clear();
    // The write has to come before the reset, since WriteFile works on the file object. The maps
    // are already empty here, which does no harm: the values to be written are in the file object,
    // not taken from the maps.
    if (m_pFileConfig && m_Pending)
        WriteFile();
    m_pFileConfig.reset();
    m_Pending = false;
}

void CWindowManager::UpdateScreenSize()
{
    SetVirtualScreen(CUtil::GetVirtualDesktopSize().GetSize());
}

void CWindowManager::SetVirtualScreen(const wxSize& size)
{
    m_VirtualScreen = wxString::Format("%ix%i", size.x, size.y);
}

void CWindowManager::Reload()
{
    // Clearing first puts pending changes on disk before the same file is opened again; otherwise
    // the new file object would start from the older text.
    Clear();
    const wxString path = GetFilePath();
    CLog::MessageArgs("Windows file: %s", path);
    m_pFileConfig.reset(CConfig::CreateFileConfig(path));

    m_pFileConfig->SetPath("/");
    for (const wxString& group : SubGroups(*m_pFileConfig))
    {
        m_pFileConfig->SetPath("/" + group);
        const wxArrayString keys = SubGroups(*m_pFileConfig);
        for (const wxString& key : keys)
            ReadSection(group, key);
        m_pFileConfig->SetPath("/");
    }
}

void CWindowManager::ReadSection(const wxString& fileGroup, const wxString& fileKey)
{
    // The encoded names stay in use for paths inside the file object, while the maps are filled
    // under the decoded ones, which is what GetGroup and GetKey produce.
    const wxString group = CUtil::DecodeForIni(fileGroup);
    const wxString key = CUtil::DecodeForIni(fileKey);
    const wxString section = "/" + fileGroup + "/" + fileKey;
    // A missing entry fails silently and an unreadable one with a warning. Either way the caller
    // leaves its default in place, so one bad line costs one value and not the section.
    const auto readInt = [&](const wxString& name, int& value) {
        wxString text;
        if (!m_pFileConfig->Read(section + "/" + name, &text))
            return false;
        if (ParseInt(text, value))
            return true;
        CLog::WarningArgs("The window file %s holds the invalid value \"%s\" for %s of [%s/%s]; it is ignored",
                          GetFilePath(), text, name, group, key);
        return false;
    };

    wxRect rect = c_NoRect;
    int value = 0;
    if (readInt("X", value))
        rect.x = value;
    if (readInt("Y", value))
        rect.y = value;
    if (readInt("W", value))
        rect.width = value;
    if (readInt("H", value))
        rect.height = value;
    // The rectangle is stored even when all four numbers are missing. The group then exists in
    // m_Rects, and FindRect no longer looks at other layouts for it.
    UpdateRect(group, key, rect);

    if (readInt("Edge", value))
        UpdateEdge(group, key, value);
    wxString link;
    if (m_pFileConfig->Read(section + "/Link", &link))
        UpdateLink(group, key, link);
}

wxString CWindowManager::GetGroup(const wxString& skin, const wxString& id) const
{
    if (Settings().SaveWindowPosition.Get(skin, id) == SAVEPOSITION_SINGLEVALUE)
        return "Default";
    return m_VirtualScreen;
}

// ---- Rectangles, edges and links by window --------------------------------------------------

bool CWindowManager::HasValue(const wxString& skin, const wxString& id) const
{
    // This goes through the maps alone. A place that GetPosition would take from the main settings
    // while m_Rects is empty does not count here.
    return !IsNoRect(FindRect(GetGroup(skin, id), GetKey(skin, id), true));
}

wxPoint CWindowManager::GetPosition(const wxString& skin, const wxString& id) const
{
    // The first rectangle in memory, of whatever window, ends the use of the main settings for all
    // windows.
    if (m_Rects.empty())
        return Settings().GetDialogPosition(skin, id);
    return FindRect(GetGroup(skin, id), GetKey(skin, id), true).GetPosition();
}

wxSize CWindowManager::GetSize(const wxString& skin, const wxString& id) const
{
    if (m_Rects.empty())
        return Settings().GetDialogSize(skin, id);
    return FindRect(GetGroup(skin, id), GetKey(skin, id), true).GetSize();
}

void CWindowManager::SetPosition(const wxString& skin, const wxString& id, const wxPoint& point)
{
    const wxString group = GetGroup(skin, id);
    const wxString key = GetKey(skin, id);
    // GetSize is evaluated before the map changes, so a size borrowed from another layout or from
    // the main settings is carried into the new rectangle. Once UpdateRect has created the group,
    // that borrowing is over.
    UpdateRect(group, key, wxRect(point, GetSize(skin, id)));
    WriteValue(group, key, "X", point.x);
    WriteValue(group, key, "Y", point.y);
}

void CWindowManager::SetSize(const wxString& skin, const wxString& id, const wxSize& size)
{
    int scale = CUtil::GetWindowScale(skin, id);
    // The scale is a divisor below, so zero must not get through; a negative one would turn the
    // size negative.
    if (scale <= 0)
    {
        CLog::WarningArgs("The window %s has the scale %i %%; its size is stored at 100 %%", GetKey(skin, id), scale);
        scale = 100;
    }
    // At a scale of 150 a window 300 pixels wide is stored as 300 * 100 / 150 = 200. The product
    // is formed in 64 bits so that it cannot overflow an int, and the division drops the fraction.
    const wxSize unscaled(static_cast<int>(static_cast<int64_t>(size.x) * 100 / scale),
                          static_cast<int>(static_cast<int64_t>(size.y) * 100 / scale));
    const wxString group = GetGroup(skin, id);
    const wxString key = GetKey(skin, id);
    UpdateRect(group, key, wxRect(GetPosition(skin, id), unscaled));
    WriteValue(group, key, "W", unscaled.x);
    WriteValue(group, key, "H", unscaled.y);
}

int CWindowManager::GetEdge(const wxString& skin, const wxString& id) const
{
    return FindEdge(GetGroup(skin, id), GetKey(skin, id));
}

void CWindowManager::SetEdge(const wxString& skin, const wxString& id, int edge)
{
    const wxString group = GetGroup(skin, id);
    const wxString key = GetKey(skin, id);
    UpdateEdge(group, key, edge);
    WriteValue(group, key, "Edge", edge);
}

wxString CWindowManager::GetLink(const wxString& skin, const wxString& id) const
{
    return FindLink(GetGroup(skin, id), GetKey(skin, id));
}

void CWindowManager::SetLink(const wxString& skin, const wxString& id, const wxString& link)
{
    const wxString group = GetGroup(skin, id);
    const wxString key = GetKey(skin, id);
    UpdateLink(group, key, link);
    WriteValue(group, key, "Link", link);
}

// ---- Memory by group and key ------------------------------------------------------------------

void CWindowManager::UpdateRect(const wxString& group, const wxString& key, const wxRect& rect)
{
    m_Rects[group][key] = rect;
}

void CWindowManager::UpdateEdge(const wxString& group, const wxString& key, int edge)
{
    m_Edges[group][key] = edge;
}

void CWindowManager::UpdateLink(const wxString& group, const wxString& key, const wxString& link)
{
    m_Links[group][key] = link;
}

bool CWindowManager::ParseScreenSize(const wxString& group, wxSize& size)
{
    // The text is split at the first "x" and both halves must be whole numbers; "Default" has no
    // "x" and fails at once. size is written only on success.
    const int separator = group.Find('x');
    if (separator == wxNOT_FOUND)
        return false;
    int width = 0;
    int height = 0;
    if (!ParseInt(group.Left(separator), width) || !ParseInt(group.Mid(separator + 1), height))
        return false;
    size = wxSize(width, height);
    return true;
}

wxRect CWindowManager::FindRect(const wxString& group, const wxString& key, bool nearest) const
{
    // An existing group is the final answer, even when it lacks this key: borrowing is decided per
    // layout, not per window.
    const auto found = m_Rects.find(group);
    if (found != m_Rects.end())
    {
        const auto rect = found->second.find(key);
        return rect != found->second.end() ? rect->second : c_NoRect;
    }

    wxSize wanted;
    if (!nearest || !ParseScreenSize(group, wanted))
        return c_NoRect;

    // The distance is the difference in width plus the difference in height. For a wanted
    // 1920x1080, a stored 2560x1440 is 640 + 360 = 1000 away and 3840x1080 is 1920 away, so the
    // first one wins.
    bool haveWinner = false;
    wxSize winner;
    int64_t best = 0;
    for (const auto& [name, rects] : m_Rects)
    {
        wxSize size;
        if (!ParseScreenSize(name, size))
            continue;
        const auto rect = rects.find(key);
        // A layout is a candidate only if it holds this window with both coordinates; a nearer
        // layout without them must not hide a farther one that has them.
        if (rect == rects.end() || rect->second.x == -1 || rect->second.y == -1)
            continue;
        const int64_t distance = std::llabs(static_cast<int64_t>(size.x) - wanted.x) +
                                 std::llabs(static_cast<int64_t>(size.y) - wanted.y);
        // On a tie the layout met first stays, and the order of an unordered map is not fixed.
        if (!haveWinner || distance < best)
        {
            haveWinner = true;
            best = distance;
            winner = size;
        }
    }
    if (!haveWinner)
        return c_NoRect;
    // Passing false for nearest keeps this second lookup from searching again.
    return FindRect(wxString::Format("%ix%i", winner.x, winner.y), key, false);
}

int CWindowManager::FindEdge(const wxString& group, const wxString& key) const
{
    const auto found = m_Edges.find(group);
    if (found == m_Edges.end())
        return 0;
    const auto edge = found->second.find(key);
    return edge != found->second.end() ? edge->second : 0;
}

wxString CWindowManager::FindLink(const wxString& group, const wxString& key) const
{
    const auto found = m_Links.find(group);
    if (found == m_Links.end())
        return wxString();
    const auto link = found->second.find(key);
    return link != found->second.end() ? link->second : wxString();
}

// ---- Links and edges ------------------------------------------------------------------------

std::vector<CWindowManager::Display> CWindowManager::GetDisplays()
{
    std::vector<Display> displays;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
    {
        // The position in this list is the display number that CalculateEdge packs into the edge
        // value, so the order must stay that of wxDisplay.
        displays.push_back({wxDisplay(i).GetGeometry(), CDisplayAreas::ClientArea(i)});
    }
    return displays;
}

wxString CWindowManager::FindLinkAbove(const std::vector<Placement>& windows, size_t index)
{
    wxString link;
    if (index >= windows.size())
        return link;
    const wxRect& a = windows[index].rect;
    for (size_t i = 0; i < windows.size(); ++i)
    {
        if (i == index)
            continue;
        const wxRect& b = windows[i].rect;
        const int belowB = b.y + b.height;   // the row under B's last row
        // One pixel of gap or overlap is tolerated. Below a window with y 20 and height 150,
        // belowB is 170 and a.y may be 169 to 171. Sideways, the left edges may differ by up to
        // the larger of the two widths. The loop goes on after a match, so a later one replaces
        // it.
        if (std::abs(a.y - belowB) <= 1 && std::abs(a.x - b.x) <= std::max(a.width, b.width))
            link = windows[i].key;
    }
    return link;
}

int CWindowManager::CalculateEdge(const wxRect& window, const std::vector<Display>& displays)
{
    const auto displayOf = [&](const wxPoint& point) {
        for (size_t i = 0; i < displays.size(); ++i)
            if (displays[i].geometry.Contains(point))
                return static_cast<int>(i);
        return -1;
    };
    // This is the last pixel inside the window, hence the -1. Without it a window flush with the
    // right or bottom border would seem to end outside the display.
    const wxPoint bottomRight(window.x + window.width - 1, window.y + window.height - 1);
    // Both corners must lie on some display, though not on the same one; a window that is partly
    // off the desktop gets 0.
    if (displayOf(window.GetTopLeft()) < 0)
        return 0;
    const int number = displayOf(bottomRight);
    if (number < 0)
        return 0;

    // The display of the bottom right corner decides which work area all four sides are compared
    // with. With area x 1920 and width 1920 on display 1, a window at x 3640 and 200 wide ends at
    // pixel 3839, the area's last column: the value is (1 << 16) | 4 = 65540, if it touches no
    // other side.
    const wxRect& area = displays[number].clientArea;
    int edge = number << 16;
    if (std::abs(window.x - area.x) <= 1)
        edge |= EDGE_LEFT;
    if (std::abs(bottomRight.x - (area.x + area.width - 1)) <= 1)
        edge |= EDGE_RIGHT;
    if (std::abs(window.y - area.y) <= 1)
        edge |= EDGE_TOP;
    if (std::abs(bottomRight.y - (area.y + area.height - 1)) <= 1)
        edge |= EDGE_BOTTOM;
    return edge;
}

void CWindowManager::UpdateWindowLinks()
{
    std::vector<CWindowBase*> visible;
    for (CWindowBase* window : CWindowContext::Get().GetAllWindows())
        if (window && Settings().WindowVisible.Get(window->GetSkinName(), window->GetID()))
            visible.push_back(window);
    if (visible.empty())
        return;   // no skin, or nothing of it shown

    // Rectangles are gathered for all visible windows before any link is computed, since each
    // window is compared with the whole list. places and visible share their indices.
    std::vector<Placement> places;
    for (CWindowBase* window : visible)
        places.push_back({GetKey(window->GetSkinName(), window->GetID()), window->GetRect()});
    const std::vector<Display> displays = GetDisplays();
    for (size_t i = 0; i < visible.size(); ++i)
    {
        const wxString skin = visible[i]->GetSkinName();
        const wxString& id = visible[i]->GetID();
        // The old link is cleared first, so a window that was moved away from its neighbour does
        // not keep pointing at it.
        SetLink(skin, id, "");
        const wxString above = FindLinkAbove(places, i);
        if (!above.empty())
            SetLink(skin, id, above);
        SetEdge(skin, id, CalculateEdge(places[i].rect, displays));
    }
}

CWindowBase* CWindowManager::GetLinkedWindow(const std::vector<CWindowBase*>& windows, const CWindowBase* window) const
{
    if (!window)
        return nullptr;
    const wxString link = GetLink(window->GetSkinName(), window->GetID());
    if (link.empty())
        return nullptr;
    // The link is only a key, so the window it names may be absent from the array; the loop then
    // finds nothing and the result is null.
    for (CWindowBase* other : windows)
        if (other && other != window && GetKey(other->GetSkinName(), other->GetID()) == link)
            return other;
    return nullptr;
}

// ---- The file -----------------------------------------------------------------------------------

wxString CWindowManager::SectionPath(const wxString& group, const wxString& key)
{
    // wxFileConfig takes "/" as its path separator, so a raw one in a name would split the section
    // into deeper groups. ReadSection undoes the encoding.
    return "/" + CUtil::EncodeForIni(group) + "/" + CUtil::EncodeForIni(key);
}

void CWindowManager::WriteValue(const wxString& group, const wxString& key, const wxString& name, const wxString& value)
{
    // Before the first Reload and after Clear there is no file object. The setter has already
    // updated its map, so the value still works for lookups.
    if (!m_pFileConfig)
    {
        CLog::DebugArgs("The place of the window %s is kept in memory only: the window file is not open", key);
        return;
    }
    m_pFileConfig->Write(SectionPath(group, key) + "/" + name, value);
    ChangedFile();
}

void CWindowManager::WriteValue(const wxString& group, const wxString& key, const wxString& name, long value)
{
    WriteValue(group, key, name, wxString::Format("%ld", value));
}

void CWindowManager::ChangedFile()
{
    m_Pending = true;
    m_LastChangeMs = CClock::NowMillis();
    // Starting a running wxTimer restarts it, so each change of a burst pushes the write back by
    // the full delay.
    m_Timer.StartOnce(c_FlushDelayMs);
}

bool CWindowManager::FlushIfDue()
{
    if (!m_Pending || !m_pFileConfig)
        return false;
    const int64_t quiet = CClock::NowMillis() - m_LastChangeMs;
    // After 400 ms of quiet the timer is started for the remaining 600. A negative value means
    // that the clock was set back; it counts as due, so that the write does not wait for the clock
    // to catch up.
    if (quiet >= 0 && quiet < c_FlushDelayMs)
    {
        m_Timer.StartOnce(static_cast<int>(c_FlushDelayMs - quiet));
        return false;
    }
    return WriteFile();
}

bool CWindowManager::WriteFile()
{
    // Both callers check that the file object exists. On failure m_Pending stays set, so the next
    // flush after another change, or Clear, tries again.
    if (!CConfig::SaveFileConfig(*m_pFileConfig, GetFilePath()))
    {
        CLog::ErrorArgs("Cannot write the window file %s", GetFilePath());
        return false;
    }
    m_Pending = false;
    return true;
}

void CWindowManager::OnTimer(wxTimerEvent&)
{
    FlushIfDue();
}

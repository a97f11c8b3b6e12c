// Redraw of all windows of the current skin, of one window, and the lookup of windows by name.
#include "Application/Shell/Toskavelin.h"

#include <algorithm>
#include <ctime>

#include <wx/display.h>
#include <wx/stopwatch.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Calendar/ItemList.h"
#include "Application/Items/Item.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/DisplayAreas.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowLayout.h"
#include "Application/Windows/WindowManager.h"

namespace
{
// At most this many steps along window links: a cycle of links ends there.
constexpr int c_MaxLinkSteps = 100;

// True as soon as one item asks for a redraw on a month change. Null items are skipped, and a
// window without items gives false.
bool FollowsTheMonth(const CWindowContainer& window)
{
    const auto& items = window.GetItems();
    return std::any_of(items.begin(), items.end(),
                       [](const std::unique_ptr<CItem>& item) { return item && item->RedrawOnMonthChange(); });
}

// A vector of derived pointers does not convert to a vector of base pointers, so a new one is
// built in the same order. It owns nothing.
std::vector<CWindowBase*> AsBases(const CWindowArray& windows)
{
    return std::vector<CWindowBase*>(windows.begin(), windows.end());
}

// The processor time this thread has used, in milliseconds: unlike the clock it does not run
// while the thread waits for a processor on a busy machine.
double ThreadProcessorMs()
{
    timespec now{};
    // A failed read gives 0. Only the processor time in the log depends on it, not the drawing.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    // 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}
}   // namespace

// Places already fixed are reserved first, then the skin's windows are drawn, then today, then the
// alarm window. With bUpdateOnlyForMonthChange only windows with an item that follows the month
// are drawn, and the tray icon, the alarm window and the question about hidden windows are left
// out.
void CToskavelin::RedrawAll(bool bUpdateBackground, bool bUpdateOnlyForMonthChange)
{
    // Every window's place asks for the displays' work areas: the X server is asked once.
    const CDisplayAreas::CHold areas;
    if (m_WindowManager)
        m_WindowManager->UpdateScreenSize();
    wxStopWatch watch;
    const double processorStart = ThreadProcessorMs();
    if (!m_CurrentSkin)
        return;
    // Set only after the early return above, so a call without a skin does not leave the flag on.
    // It stays set while the question below is open.
    m_Redrawing = true;
    CWindowTooltip* tooltip = m_CurrentSkin->tooltip;
    if (tooltip)
        tooltip->DisableTooltip();

    // Becomes true when the tray icon is enabled or a window of the skin is set to be visible. The
    // today and alarm windows do not count.
    bool visible = false;
    if (!bUpdateOnlyForMonthChange)
    {
        if (m_TrayIcon)
        {
            m_TrayIcon->UpdateIcon(m_Refreshing);
            if (m_Config->ShowTrayIcon.GetValue())
                visible = true;
        }
    }

    // The windows the user placed keep their places; the others stand beside them and beside
    // each other in the work area.
    CWindowContainer* today = m_CurrentSkin->today;
    CWindowLayout layout(CWindowLayout::PrimaryWorkArea());
    // All stored places are reserved before the first window is drawn. Otherwise a window never
    // placed, drawn early, could take the spot of a stored one that comes later in the loop.
    std::vector<CWindowContainer*> placed(m_CurrentSkin->windows.begin(), m_CurrentSkin->windows.end());
    placed.push_back(m_CurrentSkin->today);
    placed.push_back(m_CurrentSkin->alarm);
    // Ordinary windows count when they are shown or set to be visible, today and alarm only while
    // they are shown. Either of those two may be null.
    for (CWindowContainer* window : placed)
        if (window && m_WindowManager->HasValue(window->GetSkinName(), window->GetID()) &&
            (window->IsShown() || m_Config->WindowVisible.Get(window->GetSkinName(), window->GetID())) &&
            (window != m_CurrentSkin->today || today->IsShown()) &&
            (window != m_CurrentSkin->alarm || window->IsShown()))
            layout.AddOccupied(wxRect(m_WindowManager->GetPosition(window->GetSkinName(), window->GetID()),
                                      window->GetSize()));

    // Every window after the window it hangs from: follow the links to the end of the chain.
    int drawn = 0;
    // A working copy that shrinks by one window a pass; the skin's own list keeps its order.
    CWindowArray remaining = m_CurrentSkin->windows;
    // If A hangs from B and B from C, the list A, B, C is drawn as C, B, A: each pass starts at
    // the front again and stops at the last link still in the list.
    while (!remaining.empty())
    {
        CWindowContainer* window = remaining.front();
        const std::vector<CWindowBase*> bases = AsBases(remaining);
        for (int step = 0; step < c_MaxLinkSteps; ++step)
        {
            CWindowBase* linked = m_WindowManager->GetLinkedWindow(bases, window);
            if (!linked || linked == window)
                break;
            // The cast holds because the bases were made from this list of CWindowContainer
            // pointers.
            window = static_cast<CWindowContainer*>(linked);
        }
        if (!bUpdateOnlyForMonthChange || FollowsTheMonth(*window))
        {
            ++drawn;
            // Set just for this one draw and taken back below, so that a later full redraw is not
            // limited to the month change.
            window->SetMonthChangeOnly(bUpdateOnlyForMonthChange);
            if (RedrawOne(window, bUpdateBackground, &layout))
                visible = true;
            window->SetMonthChangeOnly(false);
        }
        else if (window->IsShown())
            layout.AddOccupied(window->GetRect());   // not redrawn, but it stands there
        // Exactly one window leaves the list in each pass, drawn or not, so the loop ends even
        // when links form a cycle.
        remaining.erase(std::find(remaining.begin(), remaining.end(), window));
    }

    // Drawn after the skin's windows, when their places are already in the layout. A smartly
    // hidden today window is redrawn too, although it is not shown.
    if (today && (today->IsShown() || today->GetWindowState() == WINDOW_STATE_SMARTLY_HIDDEN) &&
        (!bUpdateOnlyForMonthChange || FollowsTheMonth(*today)))
    {
        ++drawn;
        today->SetMonthChangeOnly(bUpdateOnlyForMonthChange);
        (void)RedrawOne(today, bUpdateBackground, &layout);
        today->SetMonthChangeOnly(false);
    }
    // The alarm window last, where it covers none of the others.
    if (!bUpdateOnlyForMonthChange && m_CurrentSkin->alarm)
        (void)m_CurrentSkin->alarm->ShowWindowIfNecessary(true);

    if (!bUpdateOnlyForMonthChange && !visible && !m_CurrentSkin->windows.empty() &&
        m_Config->CheckHiddenWindows.GetValue())
    {
        const int answer = CDialogMessage::Show(
            m_ControlWindow, wxString(), _("Everything is hidden."),
            _("It looks like all the windows and the trayicon have been hidden. Was this your purpose?\n\nClick 'Yes' if you want to keep everything hidden and never see this dialog again. Click 'No' to make all windows visible again."),
            CDialogMessage::KIND_QUESTION, {{MESSAGE_BUTTON_YES, _("&Yes")}, {MESSAGE_BUTTON_NO, _("&No")}});
        // Any answer other than Yes brings the windows back and leaves the check switched on.
        if (answer == MESSAGE_BUTTON_YES)
        {
            m_Config->CheckHiddenWindows = false;
            m_Config->Save(false);
        }
        else
        {
            for (CWindowContainer* window : m_CurrentSkin->windows)
            {
                // The setting has to change along with the window: RedrawOne hides a shown window
                // whose setting is false, so the next redraw would undo ShowWindow alone.
                m_Config->WindowVisible.Set(window->GetSkinName(), window->GetID(), true);
                window->ShowWindow(true);
            }
        }
    }

    if (tooltip)
        tooltip->EnableTooltip(true);
    m_Redrawing = false;
    if (m_ControlWindow)
        m_ControlWindow->ResetTaskbarUpdate();
    // The elapsed time includes any wait for an answer to the question above.
    CLog::DebugArgs("Redrawing all windows took %i ms", static_cast<int>(watch.Time()));
    // The line the benchmarks read (without the debug level, which slows the drawing).
    CLog::VerboseArgs("Drew %i windows in %i ms (%.1f ms of processor time)%s", drawn, static_cast<int>(watch.Time()),
                      ThreadProcessorMs() - processorStart, bUpdateOnlyForMonthChange ? " for the month change" : "");
}

// Initializes the window, works out its place, moves it, draws it, and only then settles whether
// it is shown. Without pLayout the place is not recorded, and a window never placed goes through
// PlaceAfterOthers. The result is the visibility setting, not the state on screen: a smartly
// hidden window can still give true.
bool CToskavelin::RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground, CWindowLayout* pLayout)
{
    const wxString skin = pWindow->GetSkinName();
    const wxString& id = pWindow->GetID();
    // Read before the window may be hidden for Initialize; afterwards IsShown would no longer tell
    // how it stood.
    const bool shown = pWindow->IsShown();
    const bool copiesBackground = m_Config->TransparencyType.Get(skin, id) == 0;
    if (bUpdateBackground && copiesBackground)
        pWindow->Show(false);
    (void)pWindow->Initialize(false);
    if (bUpdateBackground && shown && copiesBackground)
        pWindow->Show(true);

    // Taken after Initialize, since the place, the edges and the links below are all reckoned from
    // this size.
    const wxSize size = pWindow->GetSize();
    wxPoint pos(0, 0);
    if (m_WindowManager->HasValue(skin, id))
    {
        pos = m_WindowManager->GetPosition(skin, id);
        // A stored y of 900 and a height of 200 give a top of 700.
        if (m_Config->GrowUpwards.Get(skin, id))
            pos.y -= size.y;   // the stored point is the lower-left corner
        // The display number sits above the low 16 bits, the edge flags within them: display 1
        // adds 65536. If the point now lies on another display or on none, the stored place is
        // used as it is.
        const int edge = m_WindowManager->GetEdge(skin, id);
        if (m_Config->KeepOnScreen.GetValue() && edge != 0)
        {
            const int display = wxDisplay::GetFromPoint(pos);
            if (display != wxNOT_FOUND && display == (edge >> 16))
            {
                // Flush with the edges: the window's last column and row are the area's last.
                const wxRect area = CDisplayAreas::ClientArea(static_cast<unsigned>(display));
                // Left wins over right and top over bottom. For an area from x = 0 that is 1920
                // wide, GetRight is 1919, so a window 300 wide goes to 1620 and ends in column
                // 1919.
                if (edge & EDGE_LEFT)
                    pos.x = area.GetLeft();
                else if (edge & EDGE_RIGHT)
                    pos.x = area.GetRight() + 1 - size.x;
                if (edge & EDGE_TOP)
                    pos.y = area.GetTop();
                else if (edge & EDGE_BOTTOM)
                    pos.y = area.GetBottom() + 1 - size.y;
            }
        }
    }
    const bool stored = m_WindowManager->HasValue(skin, id);
    const bool visible = m_Config->WindowVisible.Get(skin, id);
    // All windows of the skin, not just those still to be drawn as in RedrawAll: the window this
    // one hangs from has normally been drawn and moved by now.
    const std::vector<CWindowBase*> all = AsBases(m_CurrentSkin->windows);
    // A window hangs below another only where the user put it: the links the layout's own
    // places give (a column of windows) do not carry a window out of the work area.
    CWindowBase* linked = stored ? m_WindowManager->GetLinkedWindow(all, pWindow) : nullptr;
    if (!stored && visible)
    {
        // Never placed: beside the windows placed before it, covering none.
        pos = pLayout ? pLayout->Place(size) : CWindowLayout::PlaceAfterOthers(pWindow);
    }
    else if (!stored)
        pos = pWindow->GetPosition();

    if (linked)
    {
        // A window that grows upwards keeps its place and the chain it is linked to is stacked on
        // top of it. Otherwise it goes directly below the linked window, which must therefore have
        // its final place already.
        if (m_Config->GrowUpwards.Get(skin, id))
        {
            int top = pos.y;
            CWindowBase* above = linked;
            for (int step = 0; above && above != pWindow && step < c_MaxLinkSteps; ++step)
            {
                // With the top at 700 and linked heights of 100 and then 50, the windows move to y
                // = 600 and y = 550. Their x stays.
                const int y = top - above->GetSize().y;
                above->Move(wxPoint(above->GetPosition().x, y), false);
                top = y;
                above = m_WindowManager->GetLinkedWindow(all, above);
            }
        }
        else
            pos.y = linked->GetRect().GetBottom() + 1;
    }

    // A locked window skips this step and keeps the computed place, even if that is off the
    // screen.
    if (!m_Config->LockWindows.Get(skin, id))
        pos = CUtil::MapRectangleToScreen(wxRect(pos, size), 0, 0, false);
    pWindow->Move(pos, false);
    // Recorded after the move, so that the layout holds the final rectangle. Windows set to be
    // hidden take up no room.
    if (pLayout && visible && (stored || linked))
        pLayout->AddOccupied(pWindow->GetRect());
    pWindow->RedrawWindow(true, bUpdateBackground);

    if (visible)
    {
        // A smartly hidden window is meant to be out of sight, so a redraw does not bring it up.
        if (!pWindow->IsShown() && pWindow->GetWindowState() != WINDOW_STATE_SMARTLY_HIDDEN)
        {
            const int position = m_Config->WindowPosition.Get(skin, id);
            pWindow->ShowWindow(position == 0 || position == 1);
        }
    }
    else if (pWindow->IsShown())
        pWindow->HideWindow(false);
    pWindow->SetZPosition();
    pWindow->Refresh(true, nullptr);
    return visible;
}

// Takes an ID alone or one with a skin name before "::". The pointers still belong to the skin;
// the list is empty without a skin or a match.
std::vector<CWindowContainer*> CToskavelin::FindWindows(const wxString& strName) const
{
    wxString skinName;
    wxString id = strName;
    const int separator = strName.Find("::");
    // "Vevavo4::Calendar" has its separator at 7, so the skin is "Vevavo4" and the ID starts at 9.
    // With nothing after the colons the whole text stays the ID.
    if (separator != wxNOT_FOUND && static_cast<size_t>(separator) + 2 < strName.length())
    {
        skinName = strName.Left(separator);
        id = strName.Mid(separator + 2);
    }
    wxString base;
    int copy = 0;
    CUtil::SplitWindowID(id, base, &copy);

    std::vector<CWindowContainer*> found;
    if (!m_CurrentSkin)
        return found;
    // These names are compared with their case, and a skin name in front is ignored. If the
    // special window is null, the search goes on among the ordinary windows.
    CWindowContainer* special = nullptr;
    if (base == "Today")
        special = m_CurrentSkin->today;
    else if (base == "Alarm")
        special = m_CurrentSkin->alarm;
    else if (base == "Tooltip")
        special = m_CurrentSkin->tooltip;
    if (special)
    {
        found.push_back(special);
        return found;
    }
    for (CWindowContainer* window : m_CurrentSkin->windows)
    {
        if (!skinName.empty() && !window->GetSkinName().IsSameAs(skinName, false))
            continue;
        // Without a copy number CompareWindowID decides. With one, the whole ID must be equal
        // apart from case, so that just that copy is found.
        const bool matches = copy <= 0 ? CUtil::CompareWindowID(window->GetID(), id) == 0
                                       : window->GetID().IsSameAs(id, false);
        if (matches)
            found.push_back(window);
    }
    return found;
}

namespace
{
// Goes down into groups at any depth. A null item fails both casts and is passed over.
void NotifyItemLists(CItem* pItem, const wxString& strCalendar)
{
    if (auto* list = dynamic_cast<CItemList*>(pItem))
        list->ClearEvents(strCalendar);
    else if (auto* group = dynamic_cast<CItemGroup*>(pItem))
        for (const auto& child : group->GetContainedItems())
            NotifyItemLists(child.get(), strCalendar);
}
}   // namespace

// Clears the calendar's events from every item list of the skin, including those in the tooltip,
// alarm and today windows. It does not redraw anything itself.
void CToskavelin::NotifyLists(const wxString& strCalendar) const
{
    if (!m_CurrentSkin)
        return;
    std::vector<CWindowContainer*> windows(m_CurrentSkin->windows.begin(), m_CurrentSkin->windows.end());
    windows.push_back(m_CurrentSkin->tooltip);
    windows.push_back(m_CurrentSkin->alarm);
    windows.push_back(m_CurrentSkin->today);
    for (CWindowContainer* window : windows)
    {
        // The three special windows are added without a check, so null is sorted out here.
        if (!window)
            continue;
        for (const std::unique_ptr<CItem>& item : window->GetItems())
            NotifyItemLists(item.get(), strCalendar);
    }
}

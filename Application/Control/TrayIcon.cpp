// The tray icon itself: the frame of the day, the tooltip text, the calendars' sync status, the
// sync animation and the clicks and menu of the tray.
#include "Application/Control/TrayIcon.h"

#include <algorithm>
#include <exception>

#include <wx/menu.h>
#include <wx/rawbmp.h>
#include <wx/utils.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CTrayIcon, wxTaskBarIcon)
    EVT_TASKBAR_MOVE(CTrayIcon::OnMouseMove)
    EVT_TASKBAR_LEFT_DOWN(CTrayIcon::OnLeftDown)
    EVT_TASKBAR_RIGHT_DOWN(CTrayIcon::OnRightDown)
    EVT_TASKBAR_LEFT_DCLICK(CTrayIcon::OnLeftDblClick)
    EVT_TASKBAR_RIGHT_DCLICK(CTrayIcon::OnRightDblClick)
    EVT_MENU_RANGE(100, 1999, CTrayIcon::OnCommand)
    EVT_MENU_RANGE(5000, 6000, CTrayIcon::OnCommand)
    EVT_MENU_RANGE(10000, 20000, CTrayIcon::OnCommand)
    EVT_TIMER(CTrayIcon::c_SyncTimerId, CTrayIcon::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Pointer moves this soon after start open no tooltip.
const wxMilliClock_t c_QuietStartMs = 15000;
// The strip has four frames, so one full turn of the animation takes about 800 ms.
const int c_SyncIntervalMs = 200;

// The tray shows straight colour; the composed picture is premultiplied.
wxIcon IconOf(const wxBitmap& composed)
{
    wxBitmap straight(composed.GetWidth(), composed.GetHeight(), 32);
    wxAlphaPixelData source(const_cast<wxBitmap&>(composed));
    wxAlphaPixelData target(straight);
    // An invalid icon makes UpdateIcon skip SetIcon, so whatever the tray shows at that moment
    // stays.
    if (!source || !target)
        return wxIcon();
    wxAlphaPixelData::Iterator from(source);
    wxAlphaPixelData::Iterator to(target);
    for (int y = 0; y < composed.GetHeight(); ++y)
    {
        // The pixel loop advances copies, so that from and to still stand at the start of the row
        // when OffsetY moves them down one.
        wxAlphaPixelData::Iterator s = from;
        wxAlphaPixelData::Iterator t = to;
        for (int x = 0; x < composed.GetWidth(); ++x, ++s, ++t)
        {
            const int a = s.Alpha();
            // Divides the alpha back out. Colour 64 at alpha 128 becomes 64 * 256 / 128 = 128.
            // Full colour at full alpha gives 255 * 256 / 255 = 256, one too many for a byte,
            // hence the cap at 255. Alpha 0 would divide by zero and has no colour to recover.
            auto undo = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 256) / a); };
            t.Red() = undo(s.Red());
            t.Green() = undo(s.Green());
            t.Blue() = undo(s.Blue());
            t.Alpha() = a;
        }
        from.OffsetY(source, 1);
        to.OffsetY(target, 1);
    }
    wxIcon icon;
    icon.CopyFromBitmap(straight);
    return icon;
}
}   // namespace

// The timer names this object as its owner, so its ticks reach OnTimer through the event table.
// The start time is taken once here and is what OnMouseMove measures its quiet period from.
CTrayIcon::CTrayIcon(bool useDockIcon)
    : wxTaskBarIcon(useDockIcon ? wxTBI_DOCK : wxTBI_DEFAULT_TYPE),
      m_SyncTimer(this, c_SyncTimerId),
      m_StartupTime(wxGetLocalTimeMillis().GetValue()),
      m_UseDockIcon(useDockIcon)
{
}

CTrayIcon::~CTrayIcon()
{
    m_SyncTimer.Stop();
    RemoveIcon();
}

// Succeeds as well when no icon is installed, so UpdateIcon and the destructor can call it without
// checking first.
bool CTrayIcon::RemoveIcon()
{
    if (IsIconInstalled())
        (void)wxTaskBarIcon::RemoveIcon();
    return true;
}

// ---- The frame --------------------------------------------------------------------------------

int CTrayIcon::FrameOfDate(const wxDateTime& date, int content, int firstWeekday, int weekDelta)
{
    // The day, 1 to 31, is used directly as the page number of the strip.
    if (content != 1)
        return date.GetDay();
    wxDateTime day = date;
    // Brings any setting into 0 to 6, also a negative one: 7 becomes 0 and -1 becomes 6.
    const int first = ((firstWeekday % 7) + 7) % 7;
    // On a Wednesday (3) with Monday (1) first, the shift below is (1 - 3 + 7) % 7 - 7 = -2 days.
    // On the first weekday itself the formula would give -7, a whole week too far, so that case is
    // left out.
    const int today = day.GetWeekDay();
    // Back to the most recent first day of the week: 1 to 6 days.
    if (today != first)
        day += wxDateSpan::Days((first - today + 7) % 7 - 7);
    // The weeks are added to the date and not to the number, so the count rolls over correctly at
    // the end of a year.
    day += wxDateSpan::Weeks(weekDelta);
    // ISO weeks end on Sunday. With Sunday as first weekday, a Wednesday in week 10 goes back to
    // the Sunday that closes week 9 and yields 9; a weekDelta of 1 brings it to 10.
    return day.GetWeekOfYear(wxDateTime::Monday_First);
}

void CTrayIcon::UpdateIcon(bool bForceRemove)
{
    const CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return;
    const int frame = FrameOfDate(wxDateTime::Now(), config->TrayContent.GetValue(),
                                  config->FirstWeekday.Get(wxString(), wxString()),
                                  config->WeekNumberDelta.Get(wxString(), wxString()));
    UpdateIcon(frame, bForceRemove);
}

void CTrayIcon::UpdateIcon(int frame, bool /*bForceRemove*/)
{
    if (!m_Skin)
        return;
    // Kept before the checks below, because SetStatus and OnTimer redraw with this frame, and
    // GetFrame reports it even when a dock icon is used and nothing is drawn here.
    m_Frame = frame;
    if (m_UseDockIcon)
        return;
    const CConfig* config = CAppContext::Get().GetConfig();
    if (!config || !config->ShowTrayIcon.GetValue())
    {
        RemoveIcon();
        return;
    }
    if (m_Element.empty())
    {
        CLog::ErrorArgs("CTrayIcon::UpdateIcon(): Unable to find the image \"%s\"", m_Element);
        RemoveIcon();
        return;
    }
    if (!IsAvailable())
    {
        // The animation comes through here about five times a second, so the message is written
        // once per object.
        if (!m_NoTrayLogged)
            CLog::Message("The desktop has no system tray: the program runs on without a tray icon.");
        m_NoTrayLogged = true;
        return;
    }
    const wxString text = GetIconText();
    const wxBitmap image = CreateTrayImage();
    // CreateTrayImage gives an invalid picture when the element or its page is not found. SetIcon
    // is then not called, and since it sets picture and tooltip together, neither changes.
    m_CurrentIcon = image.IsOk() ? IconOf(image) : wxIcon();
    if (m_CurrentIcon.IsOk())
        (void)SetIcon(wxBitmapBundle(m_CurrentIcon), text);
}

// ---- The tooltip --------------------------------------------------------------------------------

wxString CTrayIcon::IconText(const wxString& format, const wxDateTime& now, const CIndexMap& statuses)
{
    // Starting from the format itself means that a format which throws below is shown as it was
    // written.
    wxString text = format;
    if (format == "Toskavelin")
    {
        // Version 2.1, patch 0, build 5 reads "v2.1 b5"; with patch 3 it reads "v2.1.3 b5".
        text += wxString::Format(" v%i.%i", TOSKAVELIN_VERSION_MAJOR, TOSKAVELIN_VERSION_MINOR);
        if (TOSKAVELIN_VERSION_PATCH != 0)
            text += wxString::Format(".%i", TOSKAVELIN_VERSION_PATCH);
        text += wxString::Format(" b%i", TOSKAVELIN_VERSION_BUILD);
    }
    else if (!format.empty())
    {
        try
        {
            text = now.Format(CUtil::EncodeDateString(format));
        }
        catch (const std::exception&)
        {
            CLog::ErrorArgs("wxDateTime::Format() crashed. Format: %s", format);
        }
    }
    for (const auto& [calendar, status] : statuses)
    {
        // Synchronising wins over offline, so a status of 3 gives one line, not two. A status of 0
        // adds none.
        if (status & c_StatusSync)
            text += "\n" + calendar + ": " + _("Synchronizing");
        else if (status & c_StatusOffline)
            text += "\n" + calendar + ": " + _("Offline");
    }
    return text;
}

wxString CTrayIcon::GetIconText() const
{
    const CConfig* config = CAppContext::Get().GetConfig();
    const wxString format = config ? config->TooltipFormat.GetValue() : wxString();
    return IconText(format, wxDateTime::Now(), m_StatusMap);
}

// ---- Status and animation -------------------------------------------------------------------------

void CTrayIcon::SetStatus(int status, const wxString& calendar)
{
    CLog::DebugArgs("CTrayIcon::SetStatus(%i, %s)", status, calendar);
    const CConfig* config = CAppContext::Get().GetConfig();
    if (config && !config->ShowTrayStatusIcons.GetValue())
    {
        m_bOffline = false;
        m_bSync = false;
        return;
    }
    // Only the latest status of a calendar counts. One that is back in step keeps its entry with
    // 0, which sets no flag below.
    m_StatusMap[calendar] = status;
    // One calendar is enough to set a flag: with one offline (1) and another synchronising (2) the
    // result is 3 and both flags are set. ComposeImage then draws the sync band alone.
    int all = 0;
    for (const auto& entry : m_StatusMap)
        all |= entry.second;
    m_bOffline = (all & c_StatusOffline) != 0;
    m_bSync = (all & c_StatusSync) != 0;
    if (m_bSync)
    {
        // Starting a running timer would begin its interval anew, so statuses arriving in quick
        // succession could hold the animation still.
        if (!m_SyncTimer.IsRunning())
            m_SyncTimer.Start(c_SyncIntervalMs, wxTIMER_CONTINUOUS);
    }
    else
    {
        m_SyncTimer.Stop();
    }
    UpdateIcon(m_Frame, false);
}

void CTrayIcon::OnTimer(wxTimerEvent& /*event*/)
{
    // Runs through 0, 1, 2, 3 and back to 0, matching the four bands ComposeImage cuts from the
    // sync image.
    m_SyncFrame = (m_SyncFrame + 1) % 4;
    UpdateIcon(m_Frame, false);
}

// ---- Pointer and menu ---------------------------------------------------------------------------

wxString CTrayIcon::ReadAction(const wxString& variable) const
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config || !m_Skin)
        return wxString();
    return config->ReadVariable(m_Skin->GetSkinName(), "TrayIcon", variable);
}

// The older variable is read only when the first one is empty, so a skin that sets both gets the
// first. The action is handed to the control window; without one, nothing happens.
void CTrayIcon::RunAction(const wxString& variable, const wxString& olderVariable)
{
    wxString function = ReadAction(variable);
    if (function.empty() && !olderVariable.empty())
        function = ReadAction(olderVariable);
    if (function.empty())
        return;
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
        control->QueueAction(function);
}

void CTrayIcon::OnMouseMove(wxTaskBarIconEvent& /*event*/)
{
    CTooltipControl* tooltip = CWindowContext::Get().GetTooltip();
    if (!tooltip)
        return;
    if (wxGetLocalTimeMillis().GetValue() - m_StartupTime <= c_QuietStartMs)
    {
        CLog::Debug("CTrayIcon::OnMouseMove(): Mouse move handler ignored due to too short time since update.");
        return;
    }
    // The tray event carries no position, so a motion event is built with the pointer's place in
    // screen coordinates and no window.
    wxMouseEvent move(wxEVT_MOTION);
    const wxPoint pos = wxGetMousePosition();
    move.SetPosition(pos);
    tooltip->MouseMove(nullptr, move);
}

void CTrayIcon::OnLeftDown(wxTaskBarIconEvent& /*event*/)
{
    if (!m_Skin)
        return;
    if (!ReadAction("LeftClickAction").empty())
        RunAction("LeftClickAction");
    else
        CWindowContainer::BringAllWindowsOnTop();
}

// Three outcomes: a RightClickAction replaces the menu; otherwise the press is passed on and the
// menu opens; but with a DoubleRightClickAction set it is held back, as a menu opened by the first
// press would get in the way of the second.
void CTrayIcon::OnRightDown(wxTaskBarIconEvent& event)
{
    if (!m_Skin)
        return;
    if (!ReadAction("RightClickAction").empty())
    {
        RunAction("RightClickAction");
        return;
    }
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
    {
        // Clears the date and the to-do item first, since a click on the tray icon refers to
        // neither.
        control->SetMenuDate(wxDateTime());
        wxVariant none{wxDateTime()};
        control->SetMenuTodoVariant(TODOLIST_SORT_LAST, none);
    }
    // The toolkit opens the menu of CreatePopupMenu for a press it is passed.
    if (ReadAction("DoubleRightClickAction").empty())
        event.Skip();
}

void CTrayIcon::OnLeftDblClick(wxTaskBarIconEvent& /*event*/)
{
    if (m_Skin)
        RunAction("DoubleClickAction", "DoubleLeftClickAction");
}

void CTrayIcon::OnRightDblClick(wxTaskBarIconEvent& /*event*/)
{
    if (m_Skin)
        RunAction("DoubleRightClickAction");
}

wxMenu* CTrayIcon::CreatePopupMenu()
{
    CControlWindow* control = CAppContext::Get().GetControlWindow();
    if (!control)
        return nullptr;
    // The script entries a menu shows are its own copies, so the toolkit may delete it.
    return control->CreateMenu(nullptr, wxPoint(0, 0), true);
}

// Choices in the tray's menu arrive at this object, and the ids in the event table's ranges are
// passed on to the control window. wxQueueEvent takes ownership of what it is given and delivers
// it later, so it needs a clone and not the toolkit's own event.
void CTrayIcon::OnCommand(wxCommandEvent& event)
{
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
        wxQueueEvent(control->GetEventHandler(), event.Clone());
}

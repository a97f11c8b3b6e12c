/*
 * Runs the hidden frame that turns timer ticks and custom command events into work on the calendar
 * store, the settings, the tray icon and the skin's windows, which it reaches through CAppContext.
 * Components staged by the calendar sources go into the store when FlushStagedItems runs, either
 * from the one-second tick or when a pass ends. The timers get their owner at construction, but
 * the tick starts with CreateFrame. Many steps test for a missing store or settings object,
 * because a call can come before start-up has made them or after shutdown has removed them.
 */
#include "Application/Control/ControlWindow.h"

#include <algorithm>

#include <libical/ical.h>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/thread.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/DownloadResult.h"
#include "Application/Control/GlobalHotkeys.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Core/Clock.h"
#include "Application/Core/HeapTrim.h"
#include "Application/Core/Log.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/Action.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/QuickAdd.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowLayout.h"
#include "Application/Windows/WindowManager.h"
#include "Plugins/Common/API.h"

// One event type serves the custom commands; the id of an event picks its handler in the table
// below, so an id without an entry there reaches no handler of this table.
wxDEFINE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

// When set, this function parses the quick-add text in OnAddCommand in place of
// CQuickAdd::ParseString. It fills the array with the calendars named in the text and returns a
// component that OnAddCommand takes over, or null when it can make none.
std::function<icalcomponent*(const wxString& text, wxArrayString& calendars)> CControlWindow::c_ParseQuickAdd;

// The toolkit searches the table for the first entry whose type and id match. Power events do
// not exist in this platform's toolkit, so they have no entries; PowerResumed and its siblings
// are there for a power source to call.
// clang-format off
wxBEGIN_EVENT_TABLE(CControlWindow, wxFrame)
    EVT_COMMAND(CUSTOM_EVENT_EXECUTE, wxEVT_CUSTOM_EVENT, CControlWindow::OnExecuteCommand)
    EVT_COMMAND(CUSTOM_EVENT_REFRESH, wxEVT_CUSTOM_EVENT, CControlWindow::OnRefreshSettings)
    EVT_COMMAND(CUSTOM_EVENT_REFRESH_NO_RELOAD, wxEVT_CUSTOM_EVENT, CControlWindow::OnRefreshSettings)
    EVT_COMMAND(CUSTOM_EVENT_REDRAW, wxEVT_CUSTOM_EVENT, CControlWindow::OnRedrawAll)
    EVT_COMMAND(CUSTOM_EVENT_MESSAGE, wxEVT_CUSTOM_EVENT, CControlWindow::OnShowMessage)
    EVT_COMMAND(CUSTOM_EVENT_INSTALL, wxEVT_CUSTOM_EVENT, CControlWindow::OnInstallCommand)
    EVT_COMMAND(CUSTOM_EVENT_ADD, wxEVT_CUSTOM_EVENT, CControlWindow::OnAddCommand)
    EVT_COMMAND(CUSTOM_EVENT_RELOAD, wxEVT_CUSTOM_EVENT, CControlWindow::OnReloadComponents)
    EVT_COMMAND(CUSTOM_EVENT_WRITE_SETTING, wxEVT_CUSTOM_EVENT, CControlWindow::OnWriteSetting)
    EVT_COMMAND(CUSTOM_EVENT_SCRIPT_DOWNLOADED, wxEVT_CUSTOM_EVENT, CControlWindow::OnScriptDownloaded)
    EVT_COMMAND(CUSTOM_EVENT_VERSION_DOWNLOADED, wxEVT_CUSTOM_EVENT, CControlWindow::OnVersionDownloaded)
    EVT_COMMAND(CUSTOM_EVENT_STATUS, wxEVT_CUSTOM_EVENT, CControlWindow::OnUpdateStatus)
    EVT_COMMAND(CUSTOM_EVENT_EVENT_WRITTEN, wxEVT_CUSTOM_EVENT, CControlWindow::OnEventWritten)
    EVT_COMMAND(CUSTOM_EVENT_PROBLEM, wxEVT_CUSTOM_EVENT, CControlWindow::OnProblem)
    EVT_COMMAND(CUSTOM_EVENT_PROBLEMS_OVER, wxEVT_CUSTOM_EVENT, CControlWindow::OnProblemsOver)
    EVT_DISPLAY_CHANGED(CControlWindow::OnDisplayChanged)
    EVT_PAINT(CControlWindow::OnPaint)
    EVT_ACTIVATE(CControlWindow::OnActivate)
    EVT_CLOSE(CControlWindow::OnClose)
    EVT_TIMER(CControlWindow::TIMER_TICK, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_REDRAW, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_TOOLTIP, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_RESUME, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_RELOAD_COMPONENTS, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_STARTUP_BACKUP, CControlWindow::OnTimer)
    EVT_TIMER(CControlWindow::TIMER_RESOLUTION_CHECK, CControlWindow::OnResolutionCheck)
    EVT_MENU_RANGE(100, 1999, CControlWindow::OnCommand)
    EVT_MENU_RANGE(5000, 6000, CControlWindow::OnCommand)
    EVT_MENU_RANGE(10000, 20000, CControlWindow::OnCommand)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
const int c_OffScreen = -10000;

// The text split at every occurrence of the separator; empty pieces dropped.
wxArrayString SplitDroppingEmpty(const wxString& text, const wxString& separator)
{
    // A piece is kept if at least one character lies between start and the next separator. For
    // "a;;b" and ";" start goes 0, 2, 3, 5: "a" is added, the empty piece at 2 is skipped, "b"
    // runs to the end, and 5 exceeds the length 4, which ends the loop. The separator must not be
    // empty, since its length is what moves start on.
    wxArrayString pieces;
    size_t start = 0;
    while (start <= text.length())
    {
        size_t found = text.find(separator, start);
        if (found == wxString::npos)
            found = text.length();
        if (found > start)
            pieces.Add(text.substr(start, found - start));
        start = found + separator.length();
    }
    return pieces;
}

// A group path of the settings file that cannot leave its place: absolute, with no "." or ".."
// step and no empty step. Empty when the group is not acceptable.
wxString SafeGroupPath(const wxString& group)
{
    // The '\0' turns escaping off, so a backslash stays part of its step. "/A/B" and "A/B" both
    // give "/A/B", while "A//B" and "A/../B" give an empty string, which OnWriteSetting refuses.
    const wxArrayString steps = wxSplit(group, '/', '\0');
    wxString path;
    for (const wxString& step : steps)
    {
        if (step.empty() && path.empty())
            continue;   // a leading "/"
        if (step.empty() || step == "." || step == "..")
            return wxString();
        path += "/" + step;
    }
    return path;
}
}   // namespace

CControlWindow::CControlWindow(eFrame frame)
{
    // A timer can have its owner before the window exists, because the owner need only be an event
    // handler. The id given here is what a timer event is told apart by.
    m_Timer.SetOwner(this, TIMER_TICK);
    m_TimerRedraw.SetOwner(this, TIMER_REDRAW);
    m_TimerResume.SetOwner(this, TIMER_RESUME);
    m_TimerReloadComponents.SetOwner(this, TIMER_RELOAD_COMPONENTS);
    m_TimerTooltip.SetOwner(this, TIMER_TOOLTIP);
    m_TimerResolutionCheck.SetOwner(this, TIMER_RESOLUTION_CHECK);
    m_TimerStartupBackup.SetOwner(this, TIMER_STARTUP_BACKUP);
    m_TimerAfterStart.SetOwner(this, TIMER_AFTER_START);
    // This is the base of the change-of-day test in Tick, so if midnight passes between
    // construction and the first tick, that tick already counts as a new day.
    m_CurrentDate = CClock::Now();
    // With another value the object exists without a native window until CreateFrame is called.
    if (frame == FRAME_NOW)
        CreateFrame();
}

void CControlWindow::CreateFrame()
{
    // A second call ends here, since Create may run just once for a window.
    if (HasFrame())
        return;
    const int64_t start = CClock::NowMillis();
    (void)Create(nullptr, wxID_ANY, "Toskavelin", wxDefaultPosition, wxDefaultSize,
                 wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW, "frame");
    SetSize(1, 1);
    KeepHidden();
    // The tick starts with the window: before it nothing of the start is there to flush.
    m_Timer.Start(1000);
    CLog::DebugArgs("Created the control window's frame in %lld ms",
                    static_cast<long long>(CClock::NowMillis() - start));
}

bool CControlWindow::HasFrame() const
{
    // The native handle is null until Create has succeeded, so this stays false for a frame that
    // is merely constructed.
    return GetHandle() != nullptr;
}

CControlWindow::~CControlWindow()
{
    // The editors are gone by now, so their list is not walked.
    EndScripts();
    if (m_VersionCheckThread)
        m_VersionCheckThread->End();   // it delivers nothing from now on
    m_VersionCheckThread = nullptr;
    // The timers are stopped while the object is still whole, so that none of them fires into a
    // frame that is being taken apart.
    m_Timer.Stop();
    m_TimerRedraw.Stop();
    m_TimerResume.Stop();
    m_TimerTooltip.Stop();
    m_TimerReloadComponents.Stop();
    m_TimerResolutionCheck.Stop();
    m_TimerStartupBackup.Stop();
    m_TimerAfterStart.Stop();
}

wxTimer& CControlWindow::GetTimer(int id)
{
    switch (id)
    {
    case TIMER_REDRAW:
        return m_TimerRedraw;
    case TIMER_RESUME:
        return m_TimerResume;
    case TIMER_TOOLTIP:
        return m_TimerTooltip;
    case TIMER_RELOAD_COMPONENTS:
        return m_TimerReloadComponents;
    case TIMER_RESOLUTION_CHECK:
        return m_TimerResolutionCheck;
    case TIMER_STARTUP_BACKUP:
        return m_TimerStartupBackup;
    case TIMER_AFTER_START:
        return m_TimerAfterStart;
    // An id not listed above, TIMER_TICK among them, gives the one-second tick timer.
    default:
        return m_Timer;
    }
}

int CControlWindow::GetHandledCount(int id) const
{
    // This uses find because operator[] would insert a zero entry and cannot be called in a const
    // method.
    auto found = m_HandledCounts.find(id);
    return found == m_HandledCounts.end() ? 0 : found->second;
}

void CControlWindow::KeepHidden()
{
    // Tick calls this again and again, so a frame that the window manager has moved or shown goes
    // back out of sight.
    Move(c_OffScreen, c_OffScreen);
    if (IsShown())
        Hide();
}

// ---- Timers ---------------------------------------------------------------------------------

void CControlWindow::OnTimer(wxTimerEvent& event)
{
    HandleTimer(event.GetId());
}

// Does a timer's work from the plain id, so it can run without a wxTimerEvent; OnTimer does
// nothing but hand the id over.
void CControlWindow::HandleTimer(int id)
{
    // Before the store exists (start-up) and after it is gone (shutdown) no timer acts.
    if (!CAppContext::Get().GetCalendarManager())
        return;
    switch (id)
    {
    case TIMER_TICK:
        Tick();
        break;
    case TIMER_REDRAW:
        CAppContext::Get().RedrawAll(true, false);
        if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
            tray->UpdateIcon(true);
        break;
    case TIMER_RESUME:
        CLog::Message("Got resume timer event. Reloading the components...");
        // Scripts get event 1000 before the reload starts. The empty name and the false make
        // ReloadComponents read each enabled calendar again without clearing the store, so the
        // items known so far are not thrown away first.
        HandleLuaEvent(1000);
        ReloadComponents(wxString(), false);
        break;
    case TIMER_TOOLTIP:
        if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
        {
            const wxPoint pos = tray->GetIconPos();
            if (pos.x == -1 || pos.y == -1)
                CLog::Debug("No tray tooltip: the tray icon reports no position");
            else if (!ShowTrayTooltip(pos))
                CLog::Debug("No tray tooltip: the skin has no tooltip window");
        }
        else
            CLog::Debug("No tray tooltip: there is no tray icon");
        break;
    case TIMER_RELOAD_COMPONENTS:
    {
        // Taken out first: a reload may queue further requests, which start a new wait.
        CStringSet calendars;
        calendars.swap(m_ReloadCalendars);
        for (const wxString& name : calendars)
            ReloadComponents(name, true);
        break;
    }
    case TIMER_STARTUP_BACKUP:
        BeginStartupBackup();
        break;
    case TIMER_AFTER_START:
        RunAfterStart(true);
        break;
    default:
        break;
    }
}

void CControlWindow::Tick()
{
    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    if (!store)
        return;

    // 1. Flush once a tick falls in a later second than the last staging, so a burst of
    // components from a source thread is flushed together.
    const int64_t lastAdd = store->GetLastAddTime();
    // With the last staging in second 100, a tick in second 100 leaves the items staged and a tick
    // in second 101 flushes them. The value 0 passes as well, so a flush is then tried at each
    // tick.
    if (lastAdd == 0 || lastAdd < CClock::NowSeconds())
        FlushStagedItems();

    // 2. Settings are written once one whole tick passed without a new save request.
    SaveSettingsWhenSettled();

    // 3. Change of day.
    CConfig* config = app.GetConfig();
    const wxDateTime now = CClock::Now();
    bool dayChanged = false;
    // Comparing day, month and year also catches a clock that was set back, or one that jumps by
    // exactly a month. m_CurrentDate takes the new day at once, so the next tick does not act on
    // the same change again.
    if (now.GetDay() != m_CurrentDate.GetDay() || now.GetMonth() != m_CurrentDate.GetMonth() ||
        now.GetYear() != m_CurrentDate.GetYear())
    {
        m_CurrentDate = now;
        app.SetDisplayMonth(now);
        app.RedrawAll(false, false);
        dayChanged = true;
        // Seen at midnight itself one redraw does; seen later (the computer slept through
        // midnight, the clock was changed) the desktop background is taken again in a while.
        if (now.GetHour() != 0 || now.GetMinute() != 0)
            m_TimerRedraw.StartOnce(15000);
        // Without a settings object the count is 0 and the change of day makes no backup.
        const int backups = config ? config->AutomaticBackups.GetValue() : 0;
        if (backups > 0)
            app.OrganizeBackups(Toskavelin_GetPath(PATH_BACKUP), backups);
    }

    // 4. Today window.
    if ((m_FirstTime || dayChanged) && config && config->EventsInTray.GetValue())
    {
        if (config->ShowTrayIcon.GetValue())
            m_TimerTooltip.StartOnce(5000);
        // The flag is cleared inside this branch. If EventsInTray is off at start-up and the user
        // switches it on later, the next tick still finds the flag set and shows the window as it
        // would have at the start.
        m_FirstTime = false;
        ShowTodayWindow(false);
    }

    // 5. Stays off screen and hidden.
    KeepHidden();

    // 6. A tick after the one that followed a flush, the work the flush brought (its redraw,
    // the alarm window's and this window's tick of the same second) is over: what it freed
    // goes back at once.
    if (m_TicksBeforeGiveBack > 0 && --m_TicksBeforeGiveBack == 0)
        CHeapTrim::GiveBack();
}

void CControlWindow::FlushStagedItems()
{
    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    if (!store)
        return;
    const int64_t lastAdd = store->GetLastAddTime();
    // This comparison just keeps the log line from repeating for the same staging time; the flush
    // below is tried either way.
    if (lastAdd > m_LastFlushedAddTime)
    {
        CLog::DebugArgs("Flushing the components staged until %lld", static_cast<long long>(lastAdd));
        m_LastFlushedAddTime = lastAdd;
    }
    bool bSuccess = true;   // a failed flush is handled and logged by the store
    const int64_t flushStart = CClock::NowMillis();
    // The follow-up is skipped when the store returns false, so an idle tick neither redraws nor
    // touches the editors. Editors of removed items are closed before the redraw, and a backup
    // still waiting from start-up is begun once the flushed items are in the store.
    if (store->FlushComponents(bSuccess))
    {
        LogFlushed(flushStart);
        CloseEditorsOfRemovedItems();
        app.RedrawAll(false, false);
        BeginStartupBackup();
        // Tick counts this down as its last step. After a flush made by a tick, that same tick
        // makes it 1 and the next one makes it 0 and gives the memory back. Another flush in
        // between sets it to 2 again and so puts this off.
        m_TicksBeforeGiveBack = 2;
    }
}

void CControlWindow::LogFlushed(int64_t startMillis)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CLog::VerboseArgs("Flushed the staged items in %lld ms: %i items in the store",
                      static_cast<long long>(CClock::NowMillis() - startMillis),
                      store ? static_cast<int>(store->GetAllComponents().size()) : 0);
}

void CControlWindow::ScheduleStartupBackup(int count)
{
    // A positive count waits for whichever comes first, a flush that returned true or the timer. A
    // count of 0 or less replaces a waiting one and starts no timer, so BeginStartupBackup then
    // finds nothing to do.
    m_StartupBackups = count;
    if (count > 0)
        m_TimerStartupBackup.StartOnce(c_StartupBackupLatestMs);
}

void CControlWindow::BeginStartupBackup()
{
    m_TimerStartupBackup.Stop();
    const int count = m_StartupBackups;
    // Set to 0 before the backup begins, so the later of the two callers, the timer or a further
    // flush, does not make a second one.
    m_StartupBackups = 0;
    if (count > 0)
        CAppContext::Get().OrganizeBackups(Toskavelin_GetPath(PATH_BACKUP), count);
}

void CControlWindow::AfterStartDrawn(std::function<void()> work)
{
    // A second call replaces work that has not run yet. If a pass has already ended,
    // RunAfterStart(false) below queues the work at once; otherwise OnUpdateStatus does so when a
    // pass ends.
    m_AfterStart = std::move(work);
    m_TimerAfterStart.StartOnce(c_AfterStartLatestMs);
    RunAfterStart(false);
}

void CControlWindow::RunAfterStart(bool now)
{
    // Without waiting work this returns, so it can be called at the end of each pass and not just
    // the first.
    if (!m_AfterStart || !(now || m_PassEnded))
        return;
    m_TimerAfterStart.Stop();
    // Queued, so that it comes after the painting that is due: the toolkit's first painting of
    // the windows when the pass ended while start-up ran, else the painting of the pass's redraw
    // (the event loop paints ahead of queued calls).
    const std::function<void()> work = std::move(m_AfterStart);
    // Moving from a std::function leaves it in an unspecified state, so it is emptied by hand. The
    // test at the top relies on this to queue the work once.
    m_AfterStart = nullptr;
    CallAfter(work);
}

bool CControlWindow::SaveSettingsWhenSettled()
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return false;
    return config->SaveWhenSettled(m_ConfigSavePendingCount);
}

// ---- Today window, task bar, editors ----------------------------------------------------

namespace
{
CWindowContainer* CurrentTodayWindow()
{
    SkinData* data = CAppContext::Get().GetCurrentSkin();
    return data ? data->today : nullptr;
}
}   // namespace

void CControlWindow::ShowTodayWindow(bool bForceShow)
{
    CWindowContainer* today = CurrentTodayWindow();
    if (!today)
        return;
    CConfig* config = CAppContext::Get().GetConfig();
    // This holds for a forced show too, because bForceShow is looked at after this return.
    if (config && config->DontShowAlarmOverFullscreenApp.GetValue() && CWindowBase::IsFullScreenApp())
        return;

    // Laid out before it is placed, because the size read below must be that of the present
    // contents. A failed layout is logged and the window is still placed and shown.
    if (!today->Initialize(false))
        CLog::WarningArgs("The Today window \"%s\" could not be laid out", today->GetID());
    const wxString skin = today->GetSkinName();
    CWindowManager* positions = CWindowContext::Get().GetWindowManager();
    if (positions && positions->HasValue(skin, today->GetID()))
    {
        const wxSize size = today->GetSize();
        // The position comes from the store but the size from the layout just made, as the
        // contents may have grown or shrunk since the position was stored. The two together are
        // then mapped to the screen.
        const wxRect stored(positions->GetPosition(skin, today->GetID()), size);
        today->Move(CUtil::MapRectangleToScreen(stored, size.x, size.y, true), false);
    }
    else
        today->Move(CWindowLayout::PlaceAfterOthers(today), false);   // beside the skin's windows
    // An alarm window the user did not place stands beside the Today window as it was when the
    // alarm window was placed: one that the Today window now covers moves beside it as it is.
    CWindowBase* alarm = CWindowContext::Get().GetAlarmWindow();
    // The alarm window moves if it is shown, has no stored position and overlaps the Today window.
    // The test needs the Today window's final rectangle, so it must stay after the moves above.
    if (alarm && alarm->IsShown() && !(positions && positions->HasValue(alarm->GetSkinName(), alarm->GetID())) &&
        alarm->GetRect().Intersects(today->GetRect()))
        alarm->Move(CWindowLayout::PlaceAfterOthers(alarm), false);
    today->SetZPosition();
    today->RedrawWindow(true, true);
    today->ShowWindow(false);
    // Done after ShowWindow, so that the forced state is the one that remains.
    if (bForceShow)
    {
        today->Show(true);
        today->SetWindowState(WINDOW_STATE_FORCED_VISIBLE);
    }
}

void CControlWindow::HideTodayWindow()
{
    if (CWindowContainer* today = CurrentTodayWindow())
        today->HideWindow(false);
}

bool CControlWindow::ShowTrayTooltip(const wxPoint& iconPos)
{
    SkinData* data = CAppContext::Get().GetCurrentSkin();
    // A coordinate of -1 means that the tray icon has no known position. HandleTimer tests for
    // this as well, before the call, so that it can log which of the two reasons kept the tooltip
    // away.
    if (!data || !data->tooltip || iconPos.x == -1 || iconPos.y == -1)
        return false;
    const wxPoint pos = CUtil::MapRectangleToScreen(wxRect(iconPos, wxSize(0, 0)), 20, 0, true);
    CConfig* config = CAppContext::Get().GetConfig();
    // Without settings 30 seconds are used. The tooltip is given milliseconds, so 30 becomes
    // 30000.
    const int seconds = config ? config->TrayShowDurationSecs.GetValue() : 30;
    data->tooltip->ShowTrayTooltip(pos, seconds * 1000);
    return true;
}

void CControlWindow::UpdateTaskbarVisibility()
{
    // The frame was made without a task-bar entry (wxFRAME_NO_TASKBAR sets the window manager's
    // skip-taskbar hint); it stays hidden and off screen rather than being shown to apply it.
    KeepHidden();
}

void CControlWindow::AddOpenEditorDialog(CDialogComponent* pDialog)
{
    if (pDialog)
        m_OpenEditorDialogs.push_back(pDialog);
}

void CControlWindow::RemoveOpenEditorDialog(CDialogComponent* pDialog)
{
    // This removes each occurrence of the pointer and changes nothing when it is not in the list.
    // The pointer is compared but not followed, so the editor may already be partly destroyed.
    m_OpenEditorDialogs.erase(std::remove(m_OpenEditorDialogs.begin(), m_OpenEditorDialogs.end(), pDialog),
                              m_OpenEditorDialogs.end());
}

void CControlWindow::NullMessageDialog()
{
    // The modeless box of the sources' messages is kept by CDialogMessage::ShowAsync and closed
    // with every other box by CDialogMessage::DestroyWindows.
}

void CControlWindow::ReloadComponents(const wxString& strCalendar, bool bClear)
{
    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    if (!store)
        return;
    // An empty strCalendar is handed on to Clear as it stands, and in the loop below it matches
    // each enabled calendar.
    if (bClear)
        store->Clear(strCalendar, false);
    if (CConfig* config = app.GetConfig())
    {
        for (const wxString& name : config->GetCalendars())
        {
            CCalendarHandler* handler = store->FindHandler(name);
            if (handler && handler->IsEnabled() && (strCalendar.empty() || strCalendar == name))
            {
                // The result tells whether the request was accepted, not that the reading is over.
                // Items that are staged after this method has returned go into the store with a
                // later flush.
                if (!handler->Read())
                    CLog::WarningArgs("The calendar %s did not accept the request to read it again.", name);
            }
        }
    }
    bool bSuccess = true;
    // This flush goes straight to the store and its result is not looked at, so the redraw follows
    // even if nothing was staged. What FlushStagedItems adds after a flush, such as closing
    // editors and starting the waiting backup, does not happen here.
    store->FlushComponents(bSuccess);
    app.RedrawAll(true, false);
}

// ---- Power and display ----------------------------------------------------------------------

void CControlWindow::PowerSuspending()
{
    CLog::Message("Suspending power. Hiding the tray icon.");
    if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
        tray->RemoveIcon();
}

void CControlWindow::PowerSuspended()
{
    CLog::Message("Suspended power. Hiding the tray icon.");
    if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
        tray->RemoveIcon();
}

void CControlWindow::PowerSuspendCancelled()
{
    CLog::Message("Suspend cancelled. Showing the tray icon.");
    if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
        tray->UpdateIcon(true);
}

void CControlWindow::PowerResumed()
{
    CLog::Message("Resuming power. Showing the tray icon.");
    if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
        tray->UpdateIcon(true);
    ResumePower();
}

void CControlWindow::ResumePower()
{
    CAppContext& app = CAppContext::Get();
    CConfig* config = app.GetConfig();
    const int resumeDelay = config ? config->ResumeDelaySecs.GetValue() : 0;
    const int startupDelay = config ? config->StartupDelaySecs.GetValue() : 0;
    CLog::MessageArgs("Resuming the power in %i secs...", resumeDelay);
    // With a delay below one second neither the startup time nor the timer is touched, so this
    // resume brings no reload.
    if (resumeDelay < 1)
        return;
    const int64_t now = CClock::NowSeconds();
    // With the time at 1000, a resume delay of 20 and a startup delay of 5, the startup time
    // becomes 1015. Startup time plus startup delay is then 1020, the second in which the resume
    // timer is due.
    const int64_t startup = now + resumeDelay - startupDelay;
    app.SetStartupTime(startup);
    CLog::MessageArgs("Startup time set to %lld. Next check in %lld. Time is now %lld.", static_cast<long long>(startup),
                      static_cast<long long>(startup + startupDelay), static_cast<long long>(now));
    m_TimerResume.StartOnce(resumeDelay * 1000);
}

void CControlWindow::DisplayChanged()
{
    m_TimerRedraw.Stop();
    // The wait begins anew with each call, so several display changes less than a second apart end
    // in one redraw, a second after the last of them.
    m_TimerRedraw.StartOnce(1000);
}

void CControlWindow::OnDisplayChanged(wxDisplayChangedEvent& event)
{
    DisplayChanged();
    event.Skip();
}

void CControlWindow::OnResolutionCheck(wxTimerEvent&)
{
    const wxRect area = wxGetClientDisplayRect();
    // An area without width or height means that nothing was measured yet. The first call
    // therefore just records the base. Later calls ask for a redraw if the area differs from it,
    // for example when a new panel cuts the height from 1080 to 1040, and the new area becomes the
    // base.
    if (m_WorkArea.width == 0 || m_WorkArea.height == 0)
    {
        CLog::MessageArgs("Initial client Area: %i,%i,%i,%i", area.x, area.y, area.width, area.height);
        m_WorkArea = area;
    }
    else if (area != m_WorkArea)
    {
        CLog::MessageArgs("New client Area: %i,%i,%i,%i", area.x, area.y, area.width, area.height);
        m_WorkArea = area;
        DisplayChanged();
    }
}

void CControlWindow::OnPaint(wxPaintEvent&)
{
    // Made even when there is no thumbnail to draw: a paint handler has to create a wxPaintDC, or
    // on some platforms the area stays invalid and paint events keep coming.
    wxPaintDC dc(this);
    const wxBitmap thumbnail = m_Taskbar.GetThumbnail();
    if (thumbnail.IsOk())
        dc.DrawBitmap(thumbnail, 0, 0);
}

void CControlWindow::OnActivate(wxActivateEvent& event)
{
    // While the frame is hidden, which is what KeepHidden sees to, an activation does not raise
    // the other windows.
    if (event.GetActive() && IsShown())
        CWindowContainer::BringAllWindowsOnTop();
    event.Skip();
}

void CControlWindow::OnClose(wxCloseEvent&)
{
    // The close is neither vetoed nor followed by Destroy. The frame hides and the main loop is
    // told to end, so the object itself outlives this call.
    Hide();
    if (wxTheApp)
        wxTheApp->ExitMainLoop();
}

// ---- Custom command events ------------------------------------------------------------------

void CControlWindow::TraceEvent(const wxCommandEvent& event)
{
    // GetHandledCount reads these counts. The handlers below call TraceEvent before anything else,
    // so an event whose payload is then refused is counted too.
    ++m_HandledCounts[event.GetId()];
    if (!wxIsMainThread())
        ++m_HandledOffGuiThread;
    CLog::DebugArgs("CControlWindow: custom event %i (text \"%s\", integer %i)", event.GetId(), event.GetString(),
                    event.GetInt());
}

void CControlWindow::OnExecuteCommand(wxCommandEvent& event)
{
    TraceEvent(event);
    // The action travels with the event and is the receiver's to delete.
    Action* action = static_cast<Action*>(event.GetClientData());
    if (!action)
        return;
    CLog::DebugArgs("Executing the action %s", CUtil::ActionToString(action));
    // The action must come from new, as it is deleted right after this call; nothing may hold on
    // to the pointer beyond that.
    CAppContext::Get().ExecuteAction(action);
    delete action;
}

void CControlWindow::OnRefreshSettings(wxCommandEvent& event)
{
    TraceEvent(event);
    // Both refresh ids lead here. CUSTOM_EVENT_REFRESH passes true and
    // CUSTOM_EVENT_REFRESH_NO_RELOAD passes false.
    CAppContext::Get().RefreshSettings(event.GetId() == CUSTOM_EVENT_REFRESH);
}

void CControlWindow::OnRedrawAll(wxCommandEvent& event)
{
    TraceEvent(event);
    CAppContext::Get().RedrawAll(false, false);
}

void CControlWindow::OnShowMessage(wxCommandEvent& event)
{
    TraceEvent(event);
    CAppContext::Get().ShowAsyncMessage(event.GetString(), static_cast<long>(event.GetExtraLong()));
}

void CControlWindow::OnInstallCommand(wxCommandEvent& event)
{
    TraceEvent(event);
    (void)CAppContext::Get().InstallFile(event.GetString(), event.GetInt() != 0);
}

void CControlWindow::OnReloadComponents(wxCommandEvent& event)
{
    TraceEvent(event);
    CLog::MessageArgs("Reloading components for calendar %s in %i millisecs...", event.GetString(),
                      c_ReloadDelayMs);
    m_TimerReloadComponents.StartOnce(c_ReloadDelayMs);   // restarts a running wait
    // The set holds a name once, so three requests for the same calendar during the wait give one
    // clear and one read when the timer fires. An empty name stands for the enabled calendars as a
    // whole.
    m_ReloadCalendars.insert(event.GetString());
}

bool CControlWindow::IsSecretSettingKey(const wxString& key)
{
    // Parts of key names that hold secrets: passwords, OAuth codes and tokens, frobs, API keys,
    // signatures and client secrets. Matching parts of names errs on the side of hiding.
    static const char* const c_SecretParts[] = {"pass", "token", "secret", "code", "frob", "key",
                                                "auth", "sig", "credential", "cookie", "session"};
    // The key is put in lower case because the parts are. "ApiKey" and "MonkeyCount" both contain
    // "key" and are both hidden; a match changes what the log shows, not what is written to the
    // file.
    const wxString lower = key.Lower();
    for (const char* part : c_SecretParts)
    {
        if (lower.Contains(part))
            return true;
    }
    return false;
}

wxString CControlWindow::LoggedSettingValue(const wxString& key, const wxString& value)
{
    return IsSecretSettingKey(key) ? wxString("<REMOVED FROM LOG>") : value;
}

void CControlWindow::OnWriteSetting(wxCommandEvent& event)
{
    TraceEvent(event);
    // The handler owns the payload from here on.
    std::unique_ptr<wxClientData> payload(event.GetClientObject());
    // The payload dies with this function, so the event's pointer is cleared lest something that
    // looks at the event afterwards follows it.
    event.SetClientObject(nullptr);
    const SettingWrite* write = dynamic_cast<const SettingWrite*>(payload.get());
    // A missing payload or one of another type makes the cast give null, which is refused like an
    // empty group or key. An empty value is accepted: further down it means that the entry is to
    // be deleted.
    if (!write || write->group.empty() || write->key.empty())
    {
        const wxString text = write ? wxString::Format("(%s) %s=%s", write->group, write->key,
                                                       LoggedSettingValue(write->key, write->value))
                                    : event.GetString();
        CLog::WarningArgs("The setting doesn't contain all components: %s", text);
        return;
    }
    const wxString group = SafeGroupPath(write->group);
    // A slash in the key would make the settings object take it as a path, which would lead around
    // the check of the group.
    if (group.empty() || write->key.Contains("/"))
    {
        CLog::WarningArgs("The setting (%s) %s names no plain group and key; nothing is written.", write->group,
                          write->key);
        return;
    }
    // The false keeps wxConfigBase from creating a settings object on demand, so null means that
    // none has been set.
    wxConfigBase* file = wxConfigBase::Get(false);
    if (!file)
    {
        CLog::ErrorArgs("The setting (%s) %s cannot be written: there is no settings file.", write->group, write->key);
        return;
    }

    // The settings object is shared and its current path is part of its state. The old path is put
    // back before the flush and the returns below, or other code that uses relative names would
    // read and write in this group.
    const wxString oldPath = file->GetPath();
    file->SetPath(group);
    // DeleteEntry also returns false when the entry does not exist. HasEntry tells that case from
    // a real failure, so clearing an absent entry counts as done. The true passed to DeleteEntry
    // removes the group as well if this was its last entry.
    bool done;
    if (write->value.empty())
        done = file->DeleteEntry(write->key, true) || !file->HasEntry(write->key);
    else
        done = file->Write(write->key, write->value);
    file->SetPath(oldPath);

    CConfig* config = CAppContext::Get().GetConfig();
    const bool flushed = config ? config->Flush() : file->Flush();
    // A change that was made in memory but could not be flushed counts as a failure as well.
    if (!done || !flushed)
    {
        CLog::ErrorArgs("Unable to write the setting (%s) %s to the settings file.", write->group, write->key);
        return;
    }
    if (write->value.empty())
        CLog::DebugArgs("Cleared setting (%s) %s", write->group, write->key);
    else
        CLog::DebugArgs("Wrote setting (%s) %s=%s", write->group, write->key,
                        LoggedSettingValue(write->key, write->value));
}

// The store keeps its calendars in a hash map: "the first calendar" is the first of the user's
// calendar list, then any calendar not listed there, by name.
static CHandlerArray HandlersInListOrder(CCalendarManager& store, CConfig* config)
{
    CHandlerMap& handlers = store.GetAllHandlers();
    CHandlerArray ordered;
    ordered.reserve(handlers.size());
    if (config)
    {
        for (const wxString& name : config->GetCalendars())
        {
            // Listed names without a calendar are passed over, and a repeated name counts once.
            // With the list Work, Home, Work and the calendars Archive, Home and Work, this loop
            // gives Work, Home, and the sorted rest then adds Archive.
            auto found = handlers.find(name);
            if (found != handlers.end() && found->second &&
                std::find(ordered.begin(), ordered.end(), found->second) == ordered.end())
                ordered.push_back(found->second);
        }
    }
    std::vector<std::pair<wxString, CCalendarHandler*>> rest;
    for (auto& entry : handlers)
        if (entry.second && std::find(ordered.begin(), ordered.end(), entry.second) == ordered.end())
            rest.emplace_back(entry.first, entry.second);
    std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : rest)
        ordered.push_back(entry.second);
    return ordered;
}

void CControlWindow::OnAddCommand(wxCommandEvent& event)
{
    TraceEvent(event);
    CAppContext& app = CAppContext::Get();
    // The string looks like "Lunch at noon|-|SkinA::3": first the item's text, then the skin and
    // id of the window whose filters choose the calendar. The second part counts if it splits into
    // exactly two pieces; otherwise the filter stays empty.
    const wxArrayString pieces = SplitDroppingEmpty(event.GetString(), "|-|");
    const wxString text = pieces.empty() ? wxString() : pieces[0];

    ComponentFilter filter;
    CConfig* config = app.GetConfig();
    if (pieces.size() > 1 && config)
    {
        const wxArrayString window = SplitDroppingEmpty(pieces[1], "::");
        if (window.size() == 2)
        {
            const wxString& skin = window[0];
            const wxString& id = window[1];
            filter.includedCalendars = SplitDroppingEmpty(config->IncludedCalendars.Get(skin, id), ";");
            filter.excludedCalendars = SplitDroppingEmpty(config->ExcludedCalendars.Get(skin, id), ";");
            filter.includedCategories = SplitDroppingEmpty(config->IncludedCategories.Get(skin, id), ";");
            filter.excludedCategories = SplitDroppingEmpty(config->ExcludedCategories.Get(skin, id), ";");
        }
    }

    CCalendarManager* store = app.GetCalendarManager();
    if (!store)
    {
        // Start-up has not made the store (or shutdown removed it): no calendar can take the item.
        CLog::WarningArgs("There is no component store; \"%s\" is not added.", text);
        return;
    }
    wxArrayString named;
    // This stays null if the parser makes nothing of the text, and also if there is neither a
    // parse function nor a settings object. Both cases end in the parse error below.
    icalcomponent* component = nullptr;
    if (c_ParseQuickAdd)
        component = c_ParseQuickAdd(text, named);
    else if (config)
        component = CQuickAdd::ParseString(text, named, *config);
    if (!component)
    {
        app.ShowError(nullptr, "Parse Error!", "Unable to create a new item from the string:\n" + text);
        return;
    }

    const bool isTask = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
    CHandlerArray targets;
    for (CCalendarHandler* handler : HandlersInListOrder(*store, config))
    {
        if (!handler || handler->IsReadOnly() || !handler->IsEnabled())
            continue;
        // A task needs bit 0x40 in the calendar's flags and any other component bit 0x20. Flags of
        // 0x20 alone thus let an event through (0x20 & 0x20 is not zero) and drop a task (0x20 &
        // 0x40 is 0).
        if ((CUtil::GetHandlerFlags(handler, isTask) & (isTask ? 0x40 : 0x20)) == 0)
            continue;
        // If the text names no calendar, the first one the filter admits is the single target,
        // hence the break; CheckFilter returns true for a calendar to leave out. If it names some,
        // each match becomes a target, the window's filter is not applied, and the names must
        // agree in upper and lower case.
        if (named.empty())
        {
            // The store's own rule: names compared without regard to case, "[None]" known.
            if (!store->CheckFilter(&filter, CHandlerArray{handler}))
            {
                targets.push_back(handler);
                break;
            }
        }
        else if (named.Index(handler->GetName(), true) != wxNOT_FOUND)
            targets.push_back(handler);
    }
    if (targets.empty())
    {
        // The component has been handed to nobody at this point, so it must be freed here before
        // the return.
        icalcomponent_free(component);
        app.ShowError(nullptr, "Create Error!", "Unable to select the target calendar for the item.");
        return;
    }
    store->AddComponent(component, targets, ADD_WRITE | ADD_OVERWRITE);
}

void CControlWindow::OnUpdateStatus(wxCommandEvent& event)
{
    TraceEvent(event);
    CStringMap params;
    // A value other than 0, 1 or 2 leaves "status" out of what the scripts receive; the calendar's
    // name is passed either way.
    switch (event.GetInt())
    {
    case 0:
        params["status"] = "ok";
        break;
    case 1:
        params["status"] = "offline";
        break;
    case 2:
        params["status"] = "sync";
        break;
    default:
        break;
    }
    params["calendar"] = event.GetString();
    // A pass that ended (ok or offline) has staged all it read.
    if (event.GetInt() == 0 || event.GetInt() == 1)
    {
        // Flushed before event 1001 goes out, so a script that reads items on that event finds
        // those of the finished pass. m_PassEnded must be set before RunAfterStart(false), which
        // would otherwise return and leave the work waiting.
        FlushStagedItems();
        m_PassEnded = true;
        RunAfterStart(false);
    }
    HandleLuaEvent(1001, params);
    if (CTrayIcon* tray = CAppContext::Get().GetTrayIcon())
        tray->SetStatus(event.GetInt(), event.GetString());
}

void CControlWindow::OnProblem(wxCommandEvent& event)
{
    TraceEvent(event);
    wxString message;
    // The string holds the calendar, a newline and the message. BeforeFirst returns the part
    // before the first newline and puts the rest into message, so the message can have several
    // lines. Without a newline the whole string is the calendar and the message is empty.
    const wxString calendar = event.GetString().BeforeFirst('\n', &message);
    if (!m_Problems.Report(calendar, event.GetInt()))
    {
        // Told already: the source has logged it again.
        CLog::DebugArgs("The calendar %s still has the trouble the user was told of (%i).", calendar, event.GetInt());
        return;
    }
    CAppContext::Get().ShowAsyncMessage(message, static_cast<long>(event.GetExtraLong()));
}

void CControlWindow::OnProblemsOver(wxCommandEvent& event)
{
    TraceEvent(event);
    if (m_Problems.Clear(event.GetString(), event.GetInt()))
        CLog::MessageArgs("The calendar %s works again.", event.GetString());
}

void CControlWindow::OnEventWritten(wxCommandEvent& event)
{
    TraceEvent(event);
    wxString uid;
    // The calendar and the item's uid travel in one string, split at the first newline. Without a
    // newline uid is empty, which the loop below takes as meant for each open editor.
    const wxString calendar = event.GetString().BeforeFirst('\n', &uid);
    const bool success = event.GetExtraLong() != 0;
    CLog::DebugArgs("Calendar %s %s item %s", calendar, success ? "wrote" : "failed to write", uid);
    // Called for a failed write too, and whether or not an editor is open for the item.
    FinishMove(calendar, uid, success);
    // No editor may join or leave the list during this walk, as push_back or erase would
    // invalidate the loop's iterators.
    for (CDialogComponent* editor : m_OpenEditorDialogs)
    {
        if (uid.empty() || uid == editor->GetID())
            editor->SetEventWritten(success, calendar);
    }
}

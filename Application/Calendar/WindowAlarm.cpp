/*
 * Keeps a list of alarm instants sorted by time and compares it with the clock once a second,
 * showing the window and sounding alarms as they fall due. ExtractAlarmsFromComponents builds the
 * list from the store's items and their snooze times, and the store's listener runs it again. Tick
 * derives the visible UIDs from the list, lets ShowWindowIfNecessary show or hide the window, and
 * gives due alarms to SoundAlarm, which plays a file or hands a command line to StartCommand.
 * Dismiss and Snooze edit the shared lists between ticks and set m_ForceRefresh so that the next
 * tick redraws. Tick relies on time order, so code that changes an instant's time sorts the list
 * again.
 */
#include "Application/Calendar/WindowAlarm.h"

#include <algorithm>

#include <libical/ical.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Application/Calendar/ItemList.h"
#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowLayout.h"
#include "Application/Windows/WindowManager.h"

// The table and m_Timer share c_TimerId; with different ids the ticks would not reach OnTimer.
wxBEGIN_EVENT_TABLE(CWindowAlarm, CWindowContainer)
    EVT_TIMER(CWindowAlarm::c_TimerId, CWindowAlarm::OnTimer)
wxEND_EVENT_TABLE()

namespace
{
// Where the programs the user chose as alarm sounds are kept: persisted variables of no skin,
// written only by this machine's alarm sound chooser. The first holds the lines joined by ';'
// as they are, so a line holding ';' is two there: it is only read, as it always was. The
// second holds each line with '%' and ';' written as "%25" and "%3B", joined by ';'.
const char* const c_ChosenProgramsWindow = "Alarm";
const char* const c_ChosenProgramsVariable = "ChosenAlarmPrograms";
const char* const c_ChosenLinesVariable = "ChosenAlarmProgramLines";

wxString EncodeChosenLine(wxString line)
{
    // '%' has to be encoded first, or the '%' of a fresh "%3B" would be encoded again. "a;b%"
    // becomes "a;b%25" and then "a%3Bb%25".
    line.Replace("%", "%25");
    line.Replace(";", "%3B");
    return line;
}

// Every '%' of an encoded line opens "%25" or "%3B", so the two never overlap.
wxString DecodeChosenLine(wxString line)
{
    // The reverse order of the encoding. A line that really holds "%3B" is stored as "%253B": the
    // first step finds nothing in it and the second gives "%3B" back. Swapped, the steps would
    // turn it into ";".
    line.Replace("%3B", ";");
    line.Replace("%25", "%");
    return line;
}

bool DefaultStartProgram(const wxArrayString& argv)
{
    if (argv.empty())
        return false;
    // These buffers own the UTF-8 bytes that the pointers below refer to, so they have to live
    // until wxExecute returns.
    std::vector<wxCharBuffer> buffers;
    for (const wxString& arg : argv)
        buffers.push_back(arg.utf8_str());
    std::vector<const char*> pointers;
    for (const wxCharBuffer& buffer : buffers)
        pointers.push_back(buffer.data());
    // wxExecute finds the end of the arguments by this null pointer. In asynchronous mode it
    // returns the process id, or 0 when the program could not be started.
    pointers.push_back(nullptr);
    // The array form of wxExecute runs the program itself: no shell sees the arguments.
    return wxExecute(pointers.data(), wxEXEC_ASYNC) != 0;
}

// The key of an alarm instant: its UID and time.
wxString InstantKey(const AlarmComponent* pAlarm)
{
    // With the time in the key, a snoozed alarm is a new instant whose program may start again,
    // while the same instant met again gives the same key.
    return pAlarm->guid + "@" + pAlarm->time.FormatISOCombined();
}

void LogDate(const wxString& text, const wxDateTime& time)
{
    // The level is tested first so that no date is formatted for nothing. An invalid wxDateTime
    // must not be formatted, hence the "(unset)" text.
    if (CLog::IsEnabled(LOG_DEBUG))
        CLog::DebugArgs("%s%s", text, time.IsValid() ? time.FormatISOCombined(' ') : wxString("(unset)"));
}
}   // namespace

std::function<bool(const wxArrayString& argv)> CWindowAlarm::c_StartProgram = DefaultStartProgram;

CWindowAlarm::CWindowAlarm(CSkin* pSkin)
    : CWindowContainer("Alarm", pSkin), m_Timer(this, c_TimerId), m_Dialogs([this](bool bAnyOpen, wxWindow* pShown) {
          // Runs when the set of open dialogs changes. The position is applied only if it differs
          // from before: with KeepAlarmOnTop off it stays normal, and opening or closing a dialog
          // leaves the window alone.
          const ePosition before = m_WindowZPosition;
          ChooseZPosition();
          if (m_WindowZPosition == before)
              return;
          SetZPosition();
          // Having just left the top position, the alarm window could still cover the window that
          // was opened, so that one is raised.
          if (bAnyOpen && pShown && IsShown())
              pShown->Raise();
      })
{
    m_TransparencyNormal = 255;
    m_TransparencyMouseOver = 255;
    m_ClickThrough = false;
    m_Timer.Start(1000);
    // The store tells the window when its alarms change.
    if (CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager())
        pStore->SetAlarmListener({[this]() { ExtractAlarmsFromComponents(); },
                                  [this](const wxString& strGUID) { RemoveAlarm(strGUID); }});
}

CWindowAlarm::~CWindowAlarm()
{
    // The listener's lambdas hold this window's pointer, so they are taken out of the store before
    // the members go; a later change in the store would otherwise call into a destroyed window.
    if (CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager())
        pStore->SetAlarmListener({});
    m_Timer.Stop();
    m_Alarms.clear();
    StopSound();
}

bool CWindowAlarm::Create()
{
    // The choice is made first, so m_WindowZPosition already holds it when the base class creates
    // the window.
    ChooseZPosition();
    return CWindowBase::Create();
}

void CWindowAlarm::ChooseZPosition()
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    // On top needs both the setting and no open dialog; a general window position of "on desktop"
    // then overrides this with normal. Only the member changes here, and a caller with an existing
    // window applies it with SetZPosition.
    m_WindowZPosition = settings.KeepAlarmOnTop.GetValue() && !m_Dialogs.AnyOpen() ? POSITION_ONTOP : POSITION_NORMAL;
    if (settings.WindowPosition.Get(wxString(), wxString()) == POSITION_ONDESKTOP)
        m_WindowZPosition = POSITION_NORMAL;
}

int CWindowAlarm::CompareAlarms(const AlarmComponent* a, const AlarmComponent* b)
{
    // Both times must be valid, which extraction ensures by skipping alarms without a valid time.
    // Equal times give 0, so the stable sorts keep their order.
    if (a->time.IsEarlierThan(b->time))
        return -1;
    if (a->time.IsLaterThan(b->time))
        return 1;
    return 0;
}

// ---- Extraction ---------------------------------------------------------------------------------

void CWindowAlarm::ExtractAlarmsFromComponents()
{
    // The list is rebuilt from nothing, so pointers to earlier AlarmComponent objects are dead
    // after this call. m_VisibleAlarms is left as it was; the next tick compares against it to
    // find what is new.
    m_Alarms.clear();
    CListContext& context = CListContext::Get();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    CAlarmManager* pAlarms = context.GetAlarmManager();
    if (pStore)
    {
        for (auto& entry : pStore->GetAllComponents())
        {
            CalendarComponent* pComponent = entry.second;
            if (!pComponent || !pComponent->component || pComponent->alarms.empty())
                continue;   // most items have no alarm
            const wxString& guid = entry.first;   // the store knows an item by its UID
            // One snooze time serves all alarms of an item. Without an alarm manager it is an
            // invalid date, which the test below takes as "not snoozed".
            const wxDateTime snooze = pAlarms ? pAlarms->GetAlarmSnoozeTime(guid) : wxDateTime();
            for (const auto& alarm : pComponent->alarms)
            {
                if (!alarm->alarm.IsValid())
                    continue;
                auto instant = std::make_unique<AlarmComponent>();
                instant->guid = guid;
                instant->time = alarm->alarm;
                instant->file = alarm->strAudioFile;
                instant->bNoSound = alarm->bNoSound;
                // The later of the two times wins. With a snooze until 09:10, an alarm of 09:00
                // moves to 09:10 and one of 09:30 stays.
                if (snooze.IsValid() && snooze.IsLaterThan(instant->time))
                {
                    instant->time = snooze;
                    if (CLog::IsEnabled(LOG_DEBUG))
                        LogDate(wxString::Format("Snoozed alarm for %s until ", guid), snooze);
                }
                if (CLog::IsEnabled(LOG_DEBUG))
                    LogDate(wxString::Format("New alarm for %s on ", guid), instant->time);
                m_Alarms.push_back(std::move(instant));
            }
        }
        // In order of time; alarms of the same time in the order the store lists them.
        std::stable_sort(m_Alarms.begin(), m_Alarms.end(),
                         [](const std::unique_ptr<AlarmComponent>& a, const std::unique_ptr<AlarmComponent>& b) {
                             return CompareAlarms(a.get(), b.get()) < 0;
                         });
    }
    // Programs already started stay started only for instants that still exist.
    if (!m_StartedCommands.empty())
    {
        // Keys of instants that were deleted or moved drop out here, so the list does not grow
        // with every alarm ever started. Each surviving key is kept once, even if two alarms share
        // it.
        wxArrayString started;
        for (const auto& alarm : m_Alarms)
        {
            const wxString instant = InstantKey(alarm.get());
            if (m_StartedCommands.Index(instant) != wxNOT_FOUND && started.Index(instant) == wxNOT_FOUND)
                started.Add(instant);
        }
        m_StartedCommands = started;
    }
    // The default sound is worked out once, while the member is still empty; later extractions
    // keep it. A relative path is taken from the program folder, not from the current directory.
    if (m_AudioFile.empty())
    {
        const wxString file = CWindowContext::Get().GetSettings().DefaultAlarmFile.GetValue();
        wxFileName name(file);
        if (!name.IsAbsolute())
            name.MakeAbsolute(context.GetProgramFolder());
        m_AudioFile = name.GetFullPath();
    }
}

void CWindowAlarm::RemoveAlarm(const wxString& strGuid)
{
    // UIDs are matched without regard to case. Only the instants go; the item leaves the visible
    // list when the next tick rebuilds that list.
    m_Alarms.erase(std::remove_if(m_Alarms.begin(), m_Alarms.end(),
                                  [&](const std::unique_ptr<AlarmComponent>& a) {
                                      return a->guid.CmpNoCase(strGuid) == 0;
                                  }),
                   m_Alarms.end());
}

// ---- The tick -------------------------------------------------------------------------------------

void CWindowAlarm::OnTimer(wxTimerEvent&)
{
    Tick();
}

wxDateTime CWindowAlarm::NextMinute()
{
    // The start of the following minute: 10:15:42 becomes 10:16:42 and then 10:16:00. Adding the
    // minute before clearing the seconds keeps the result later than now.
    wxDateTime next = CClock::Now() + wxTimeSpan::Minute();
    next.SetSecond(0);
    next.SetMillisecond(0);
    return next;
}

void CWindowAlarm::Tick()
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    // Returning before m_VisibleAlarms is touched means that alarms falling due behind a
    // full-screen application still count as new on the first tick after it.
    if (settings.DontShowAlarmOverFullscreenApp.GetValue() && IsFullScreenApp())
        return;
    const wxDateTime now = CClock::Now();
    // The old list is copied before the rebuild because new alarms are recognised only by
    // comparing the two.
    const wxArrayString previous = m_VisibleAlarms;
    m_VisibleAlarms.clear();
    std::vector<const AlarmComponent*> sounds;
    for (const auto& alarm : m_Alarms)
    {
        // The list is in time order, so everything after the first future instant is in the future
        // too. An unsorted list would hide due alarms behind a later one.
        if (alarm->time.IsLaterThan(now))
            break;
        // An item shows once however many of its alarms are due, and its earliest due instant
        // decides the sound. With alarms at 09:00 and 09:05, a tick at 09:06 takes the one of
        // 09:00.
        if (m_VisibleAlarms.Index(alarm->guid) != wxNOT_FOUND)
            continue;
        m_VisibleAlarms.Add(alarm->guid);
        if (!alarm->bNoSound)
            sounds.push_back(alarm.get());
    }
    // With 10 visible items the setting decides; with 11 the text is off whatever the setting
    // says.
    m_bShowDueToEvent = m_VisibleAlarms.size() <= 10 && Setting(settings.AlarmShowDueToEvent);
    // A different count is a change by itself; with equal counts, a UID that was not there before
    // is one. From {A, B} to {A, C} the count stays 2, and C is what sets the flag.
    bool bNewAlarms = m_VisibleAlarms.size() != previous.size();
    for (const wxString& guid : m_VisibleAlarms)
        bNewAlarms = bNewAlarms || previous.Index(guid) == wxNOT_FOUND;

    const int loopTime = settings.LoopAlarmTime.GetValue();
    // True means the window has just been shown or redrawn, so the minute refresh further down is
    // skipped for this tick.
    if (ShowWindowIfNecessary(m_ForceRefresh || bNewAlarms))
    {
        // A redraw forced by a dismissal or a snooze comes through here as well, and must not
        // sound the remaining alarms again.
        if (bNewAlarms && !sounds.empty())
        {
            for (const AlarmComponent* pAlarm : sounds)
                SoundAlarm(pAlarm);
            CListContext::Get().RedrawAll(true, false);
        }
        m_RedrawTime = NextMinute();
        return;
    }
    // The time left to an event changes with the clock, so the shown window is redrawn once a
    // minute even when its alarms stay the same. An unset m_RedrawTime counts as overdue.
    if (IsShown() && (!m_RedrawTime.IsValid() || m_RedrawTime.IsEarlierThan(now)) && m_bShowDueToEvent)
    {
        (void)Initialize(false);
        if (settings.KeepAlarmOnTop.GetValue())
            SetZPosition();
        RedrawWindow(true, false);
        m_RedrawTime = NextMinute();
    }
    // Ends a looped sound at the first tick after its stop time. Clearing the time makes this
    // happen once; a loop time of 0 means the sound was not looped and needs no stop.
    if (loopTime != 0 && m_PlayStopTime.IsValid() && m_PlayStopTime.IsEarlierThan(now))
    {
        LogDate("Now:", now);
        StopSound();
        m_PlayStopTime = wxDateTime();
    }
}

// ---- Sounds and programs ----------------------------------------------------------------------------

bool CWindowAlarm::IsAudioFile(const wxString& strFile)
{
    // The whole suffix after the last dot of the file's name (a program named "shellac" is no
    // FLAC file).
    static const char* const suffixes[] = {"wav", "mp3", "aac", "aif", "aiff", "mid", "midi", "mpa",
                                           "ra",  "wma", "ogg", "oga", "flac", "opus"};
    // Only the last path component is looked at, so a dot in a folder's name does not count:
    // "/opt/tools.mp3/beep" is judged by "beep".
    const wxString name = strFile.AfterLast('/');
    // AfterLast returns the whole string when the character is missing, so without this test a
    // program named "mp3" would pass for an audio file.
    if (name.Find('.') == wxNOT_FOUND)
        return false;
    const wxString suffix = name.AfterLast('.');
    for (const char* known : suffixes)
    {
        if (suffix.IsSameAs(known, false))
            return true;
    }
    return false;
}

void CWindowAlarm::SoundAlarm(const AlarmComponent* pAlarm)
{
    // An alarm without a file of its own uses the default. The last argument of StartCommand below
    // carries that difference, because a default set by the user need not be among the chosen
    // programs.
    const wxString file = pAlarm->file.empty() ? m_AudioFile : pAlarm->file;
    if (!IsAudioFile(file))
    {
        StartCommand(pAlarm, file, pAlarm->file.empty());
        return;
    }
    const int loopTime = CWindowContext::Get().GetSettings().LoopAlarmTime.GetValue();
    // The previous sound is stopped first, so when one tick sounds several audio alarms, the last
    // of them is the one left playing.
    StopSound();
    PlaySound(file, loopTime != 0);
    const wxDateTime now = CClock::Now();
    // With a loop time of 30, a sound begun at 09:00:00 gets the stop time 09:00:30. With 0 the
    // time is set too, but Tick ignores it.
    m_PlayStopTime = now + wxTimeSpan::Seconds(loopTime);
    LogDate("Now:", now);
    LogDate("PlayStopTime:", m_PlayStopTime);
}

wxArrayString CWindowAlarm::BuildCommand(const wxString& strCommandLine, const wxString& strSummary,
                                         const wxString& strGUID)
{
    // Splitting comes before replacing. "notify [summary]" gives two arguments, and a summary such
    // as "Lunch with team" then fills the second one, spaces included, instead of becoming three.
    wxArrayString argv = wxCmdLineParser::ConvertStringToArgs(strCommandLine, wxCMD_LINE_SPLIT_UNIX);
    // The program itself takes no placeholder: an item's text never chooses what runs.
    for (size_t i = 1; i < argv.size(); ++i)
    {
        argv[i].Replace("[summary]", strSummary);
        argv[i].Replace("[id]", strGUID);
    }
    return argv;
}

wxArrayString CWindowAlarm::GetChosenPrograms()
{
    CConfig* pConfig = CWindowContext::Get().GetConfig();
    // Get(false) returns the current configuration without creating one. With none, no program
    // counts as chosen, so commands named by calendar data are refused.
    if (!pConfig || !wxConfigBase::Get(false))
        return wxArrayString();
    // The 0 turns off wxSplit's escape character, which is a backslash by default, so backslashes
    // in a command line are kept as they are.
    wxArrayString programs =
        wxSplit(pConfig->ReadVariable(wxString(), c_ChosenProgramsWindow, c_ChosenProgramsVariable), ';', 0);
    for (const wxString& line :
         wxSplit(pConfig->ReadVariable(wxString(), c_ChosenProgramsWindow, c_ChosenLinesVariable), ';', 0))
        programs.Add(DecodeChosenLine(line));
    return programs;
}

void CWindowAlarm::AddChosenProgram(const wxString& strProgram)
{
    CConfig* pConfig = CWindowContext::Get().GetConfig();
    // IsChosenProgram compares parsed arguments, so a line that differs from a stored one only in
    // quoting or spacing is not added a second time.
    if (!pConfig || !wxConfigBase::Get(false) || strProgram.empty() || IsChosenProgram(strProgram))
        return;
    wxArrayString lines =
        wxSplit(pConfig->ReadVariable(wxString(), c_ChosenProgramsWindow, c_ChosenLinesVariable), ';', 0);
    lines.Add(EncodeChosenLine(strProgram));
    pConfig->WriteVariable(wxString(), c_ChosenProgramsWindow, c_ChosenLinesVariable, wxJoin(lines, ';', 0));
}

bool CWindowAlarm::IsChosenProgram(const wxString& strCommandLine)
{
    // The whole line counts, arguments too: a chosen program takes no arguments from calendar data.
    const wxArrayString line = wxCmdLineParser::ConvertStringToArgs(strCommandLine, wxCMD_LINE_SPLIT_UNIX);
    // This test is needed because a blank stored entry also parses to no arguments and would
    // compare equal to a blank line.
    if (line.empty())
        return false;
    for (const wxString& chosen : GetChosenPrograms())
    {
        // Parsed arguments are compared, so `beep "loud"` matches `beep  loud` but not `beep
        // louder`. Placeholders are still unreplaced on both sides, so "[summary]" matches only
        // itself.
        if (wxCmdLineParser::ConvertStringToArgs(chosen, wxCMD_LINE_SPLIT_UNIX) == line)
            return true;
    }
    return false;
}

void CWindowAlarm::StartCommand(const AlarmComponent* pAlarm, const wxString& strCommandLine, bool bFromSettings)
{
    const wxString instant = InstantKey(pAlarm);
    // Tick passes every visible alarm that is not silent, not just the new ones. Without this
    // test, a second alarm falling due would start the first one's program again.
    if (m_StartedCommands.Index(instant) != wxNOT_FOUND)
        return;
    // Each placeholder starts as its own name, so if the store no longer has the item the
    // replacement leaves the argument as written.
    wxString summary = "[summary]";
    wxString guid = "[id]";
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    CalendarComponent* pComponent = pStore ? pStore->GetComponent(pAlarm->guid) : nullptr;
    if (pComponent && pComponent->component)
    {
        summary = CItemList::GetPropertyText(pComponent->component, ICAL_SUMMARY_PROPERTY);
        guid = CUtil::GetGUID(pComponent->component);
    }
    const wxArrayString argv = BuildCommand(strCommandLine, summary, guid);
    // The line is checked as the alarm gives it, before any replacement, so an item's text has no
    // influence on whether it matches a chosen one.
    if (argv.empty() || (!bFromSettings && !IsChosenProgram(strCommandLine)))
    {
        // The program comes from calendar data, not from this machine's user: it is not run.
        CLog::WarningArgs("The alarm of %s names the program \"%s\", which was not chosen on this computer; "
                          "the default alarm sound plays instead",
                          pAlarm->guid, argv.empty() ? wxString() : argv[0]);
        // The copy has no file, so SoundAlarm falls back to m_AudioFile. The test that this is an
        // audio file keeps the call from coming back here and recursing without end.
        AlarmComponent fallback = *pAlarm;
        fallback.file.clear();
        if (!bFromSettings && IsAudioFile(m_AudioFile))
            SoundAlarm(&fallback);
        return;
    }
    // Recorded before the start is tried, so a program that fails to start is not tried again for
    // the same instant.
    m_StartedCommands.Add(instant);
    if (!c_StartProgram(argv))
        CLog::DebugArgs("The alarm program \"%s\" could not be started", argv[0]);
}

// ---- Showing, dismissing and snoozing ----------------------------------------------------------------

bool CWindowAlarm::ShowWindowIfNecessary(bool bForceShow)
{
    // A window already on screen is laid out again only when forced; a hidden one is shown as soon
    // as something is visible. The result is true only on this path, not when the window is hidden
    // below.
    if (!m_VisibleAlarms.empty() && (!IsShown() || bForceShow))
    {
        (void)Initialize(false);
        CWindowManager* pPositions = CListContext::Get().GetWindowManager();
        const wxString skin = GetSkinName();
        if (pPositions && pPositions->HasValue(skin, m_ID))
        {
            // A stored position may lie outside the present screens, so it is mapped onto them
            // with the window's current size before the move.
            const wxPoint stored = pPositions->GetPosition(skin, m_ID);
            Move(CUtil::MapRectangleToScreen(wxRect(stored, GetSize()), 0, 0, false), false);
        }
        else
            Move(CWindowLayout::PlaceAfterOthers(this), false);   // covering none of the others
        SetZPosition();
        RedrawWindow(true, true);
        if (Setting(CWindowContext::Get().GetSettings().TransparencyType) != 0)
            ShowWindow(false);
        m_ForceRefresh = false;
        return true;
    }
    // Reached, for example, when the last due item was removed from the store: nobody pressed a
    // button, so the sound has to be stopped here.
    if (m_VisibleAlarms.empty() && IsShown())
    {
        StopSound();
        HideWindow(false);
    }
    return false;
}

bool CWindowAlarm::Dismiss(const wxString& strGUID, bool bUpdateAck)
{
    StopSound();
    CListContext& context = CListContext::Get();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    CAlarmManager* pAlarms = context.GetAlarmManager();
    bool bDismissed = false;
    // An empty strGUID dismisses all visible alarms, otherwise only the matching one. With
    // bUpdateAck false the calendar data stays unchanged, but the snooze time is cleared all the
    // same.
    for (size_t i = 0; i < m_VisibleAlarms.size(); ++i)
    {
        const wxString guid = m_VisibleAlarms[i];
        if (!strGUID.empty() && guid != strGUID)
            continue;
        CalendarComponent* pComponent = pStore ? pStore->GetComponent(guid) : nullptr;
        if (bUpdateAck && pComponent && pComponent->component && pAlarms)
        {
            // The dismissal is written into a clone, so the store's own component is unchanged
            // until AddComponent overwrites it.
            icalcomponent* pClone = icalcomponent_new_clone(pComponent->component);
            if (!pAlarms->SetAlarmDismissTime(CClock::Now(), pClone, CTimeConverter::FindTimeZone(pComponent)))
                CLog::ErrorArgs("The dismissal of the alarm of %s could not be stored", guid);
            if (!pStore->AddComponent(pClone, pComponent->handlers, ADD_WRITE | ADD_OVERWRITE))
                CLog::ErrorArgs("The dismissal of the alarm of %s could not be staged", guid);
        }
        // The UID leaves m_VisibleAlarms right here, so the next tick finds no difference between
        // its old and new lists. This flag is what makes it redraw without the dismissed entry.
        m_ForceRefresh = true;
        bDismissed = true;
        // An invalid date stands for "no snooze". A leftover snooze time would move the item's
        // earlier alarms at the next extraction.
        if (pAlarms && !pAlarms->SetAlarmSnoozeTime(wxDateTime(), guid))
            CLog::ErrorArgs("The snooze time of %s could not be cleared", guid);
        if (!strGUID.empty())
        {
            // Removing while looping is fine only because the loop ends at once. When all are
            // dismissed, the list is cleared after the loop instead, so that no index shifts.
            m_VisibleAlarms.RemoveAt(i);
            break;
        }
    }
    if (strGUID.empty())
        m_VisibleAlarms.clear();
    if (bUpdateAck && pStore)
    {
        // Changes are only staged in the loop and flushed together here, so dismissing five alarms
        // takes one flush.
        bool bSuccess = true;
        (void)pStore->FlushComponents(bSuccess);
        if (!bSuccess)
            CLog::Error("A calendar refused the dismissal of an alarm");
    }
    if (m_VisibleAlarms.empty())
    {
        // Hidden at once instead of at the next tick; with nothing left to draw, the pending
        // refresh is dropped too.
        HideWindow(false);
        m_ForceRefresh = false;
    }
    if (bDismissed)
        context.RedrawAll(true, false);
    return bDismissed;
}

void CWindowAlarm::Snooze(const wxString& strGUID, const wxTimeSpan& span, bool relative)
{
    StopSound();
    CListContext& context = CListContext::Get();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    CalendarComponent* pComponent = pStore ? pStore->GetComponent(strGUID) : nullptr;
    if (pComponent)
    {
        // A relative snooze counts back from the alarm's own target: the occurrence that rings.
        wxDateTime target = pComponent->alarmTarget.IsValid() ? pComponent->alarmTarget : pComponent->movedStart;
        // With a span of 5 minutes and a target of 10:00, a relative snooze rings at 09:55;
        // otherwise it rings 5 minutes from now.
        const wxDateTime snooze = relative ? target - span : CClock::Now() + span;
        if (snooze.IsValid())
        {
            // The item's own alarms and the instants in m_Alarms are both moved, so the next tick
            // follows the snooze without a new extraction. Only earlier times move, the same rule
            // extraction applies, so a later rebuild gives the same times.
            for (auto& alarm : pComponent->alarms)
            {
                if (alarm->alarm.IsValid() && alarm->alarm.IsEarlierThan(snooze))
                    alarm->alarm = snooze;
            }
            for (auto& instant : m_Alarms)
            {
                if (instant->guid == strGUID && instant->time.IsEarlierThan(snooze))
                    instant->time = snooze;
            }
            // A moved instant may now belong behind others, and Tick stops at the first future
            // one.
            std::stable_sort(m_Alarms.begin(), m_Alarms.end(),
                             [](const std::unique_ptr<AlarmComponent>& a, const std::unique_ptr<AlarmComponent>& b) {
                                 return CompareAlarms(a.get(), b.get()) < 0;
                             });
            CAlarmManager* pAlarms = context.GetAlarmManager();
            // Stored with the alarm manager because extraction builds the instants anew and reads
            // the snooze time from there.
            if (pAlarms && !pAlarms->SetAlarmSnoozeTime(snooze, strGUID))
                CLog::ErrorArgs("The snooze time of %s could not be stored", strGUID);
            LogDate("Snoozed until:", snooze);
        }
    }
    const int index = m_VisibleAlarms.Index(strGUID);
    if (index != wxNOT_FOUND)
    {
        // Taken off the list without waiting for the tick. This happens even if the store does not
        // know the item, so a stale entry can still be snoozed away.
        m_VisibleAlarms.RemoveAt(size_t(index));
        m_ForceRefresh = true;
    }
    if (m_VisibleAlarms.empty())
    {
        HideWindow(false);
        m_ForceRefresh = false;
    }
}

void CWindowAlarm::ResetSnooze(const wxString& strGUID)
{
    CListContext& context = CListContext::Get();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    CAlarmManager* pAlarms = context.GetAlarmManager();
    CalendarComponent* pComponent = pStore ? pStore->GetComponent(strGUID) : nullptr;
    if (!pComponent || !pAlarms)
        return;
    const wxDateTime snooze = pAlarms->GetAlarmSnoozeTime(strGUID);
    if (!snooze.IsValid())
        return;
    const wxDateTime now = CClock::Now();
    for (auto& alarm : pComponent->alarms)
    {
        // Only alarms standing exactly at the snooze time are brought forward; the item's other
        // alarms keep their times. Snoozed until 09:10 and reset at 09:04, an alarm becomes 09:04.
        if (alarm->alarm.IsValid() && alarm->alarm == snooze)
            alarm->alarm = now;
    }
    for (auto& instant : m_Alarms)
    {
        // An instant set to the present time is no longer later than the clock, so the next tick
        // treats it as due.
        if (instant->guid == strGUID && instant->time == snooze)
            instant->time = now;
    }
    // The instant has moved towards the front, so the time order has to be restored before Tick
    // reads the list.
    std::stable_sort(m_Alarms.begin(), m_Alarms.end(),
                     [](const std::unique_ptr<AlarmComponent>& a, const std::unique_ptr<AlarmComponent>& b) {
                         return CompareAlarms(a.get(), b.get()) < 0;
                     });
}

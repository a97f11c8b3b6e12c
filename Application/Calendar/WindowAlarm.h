#pragma once
// CWindowAlarm: the skinned pop-up window that watches the alarms of all calendar items. Once
// a second it works out which alarms are due, shows itself when new ones appear, plays their
// sounds or starts their programs, and keeps its list of due items current; the user dismisses
// or snoozes them from its alarm list, from menus and scripts or from the manager.
//
// Programs: an alarm file that is not an audio file names a program. It is started only when
// the user chose that command line, its arguments included, on this machine (the alarm sound
// chooser records it with AddChosenProgram); a program or arguments named by calendar data
// alone play the default sound instead, with the reason logged. A chosen program is started without a shell: the command line is
// split into the program and its arguments first, and "[summary]" and "[id]" are replaced
// inside the argument that holds them, so an item's text adds no argument and changes no
// program.
//
// Kept above the other windows, it steps back while a dialog or frame of the program is open
// (an editor, the options, the manager), so that a user with missed alarms can press its
// buttons, and is kept above again when the last one closes.
//
// GUI thread only.

#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/timer.h>

#include "Application/Calendar/OpenDialogs.h"
#include "Application/Windows/WindowContainer.h"

// One alarm instant.
struct AlarmComponent
{
    wxDateTime time;       // when it is due: the alarm time, or the snooze time when later
    wxString guid;         // the item's UID
    wxString file;         // sound file or command line; empty: the default sound
    bool bNoSound = false; // silent
};

// Earliest first.
typedef std::vector<std::unique_ptr<AlarmComponent>> CAlarmArray;

class CWindowAlarm : public CWindowContainer
{
public:
    static constexpr int c_TimerId = 300;

    explicit CWindowAlarm(CSkin* pSkin);
    ~CWindowAlarm() override;

    bool Create() override;
    void ExtractAlarmsFromComponents();
    void RemoveAlarm(const wxString& strGuid);
    const CAlarmArray& GetAlarms() const { return m_Alarms; }
    const wxArrayString& GetVisibleAlarmGUIDs() const { return m_VisibleAlarms; }
    bool GetShowDueToEvent() const { return m_bShowDueToEvent; }
    bool ShowWindowIfNecessary(bool bForceShow);
    bool Dismiss(const wxString& strGUID, bool bUpdateAck);
    void Snooze(const wxString& strGUID, const wxTimeSpan& span, bool relative);
    void ResetSnooze(const wxString& strGUID);
    void OnTimer(wxTimerEvent& event);
    // One tick of the timer.
    void Tick();
    const wxString& GetAudioFile() const { return m_AudioFile; }

    // -1, 1 or 0 by time.
    static int CompareAlarms(const AlarmComponent* a, const AlarmComponent* b);
    // Whether the suffix after the last dot of the file's name (any case) names an audio format.
    static bool IsAudioFile(const wxString& strFile);
    // The program and arguments of an alarm command, with the placeholders replaced inside
    // their arguments; empty when the line holds no program.
    static wxArrayString BuildCommand(const wxString& strCommandLine, const wxString& strSummary,
                                      const wxString& strGUID);
    // The command lines the user chose as alarm sounds on this machine; a line is chosen when
    // its program and arguments are those of a chosen one (quoting and spacing aside).
    static wxArrayString GetChosenPrograms();
    static void AddChosenProgram(const wxString& strProgram);
    static bool IsChosenProgram(const wxString& strCommandLine);
    // Starts a program from its argument vector without a shell and without waiting; tests
    // replace it to see the arguments.
    static std::function<bool(const wxArrayString& argv)> c_StartProgram;

private:
    // Plays or starts the alarm's sound.
    void SoundAlarm(const AlarmComponent* pAlarm);
    // Starts the command line of the alarm; bFromSettings: the line is the user's default sound.
    void StartCommand(const AlarmComponent* pAlarm, const wxString& strCommandLine, bool bFromSettings);
    static wxDateTime NextMinute();
    // Above the others as the settings ask, unless a dialog is open.
    void ChooseZPosition();

    CAlarmArray m_Alarms;
    wxArrayString m_VisibleAlarms;
    wxTimer m_Timer;
    wxString m_AudioFile;
    bool m_ForceRefresh = false;
    wxDateTime m_RedrawTime;
    wxDateTime m_PlayStopTime;
    bool m_bShowDueToEvent = true;
    // The instants (UID and time) whose program was started: each starts once.
    wxArrayString m_StartedCommands;
    COpenDialogs m_Dialogs;

    wxDECLARE_EVENT_TABLE();
};

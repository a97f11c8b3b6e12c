#pragma once
// CAlarmManager: when the user last dismissed an item's alarms and until when they snoozed it,
// per UID, kept across runs in "alarms.ini" of the settings folder:
//   [AlarmSnoozeTimes]
//   <UID with every "/" written as "_#FS#_">=<whole seconds since 1970-01-01 00:00 UTC>
//   [AlarmDismissTimes]
//   <UID, written the same way>=<seconds, the same unit>
// A value that is not a positive number of seconds reads as no time. Clearing a time removes
// its entry, and the group with its last entry. Every change is written at once, through a
// temporary file renamed over the old one.
//
// A dismissal also goes into the item itself (X-TOSKAVELIN-LASTALARMACK, and X-MOZ-LASTACK as
// other calendar programs write it), so that it travels with the item to its calendars; the
// later of the item's and the file's time counts. Times are per UID, so the dismissal of a
// series applies to all of its occurrences, and the next occurrence rings because its alarm
// time lies after the dismissal.
//
// The alarms themselves are computed by the component store (CCalendarManager::UpdateAlarm)
// from the items' VALARMs and their calendars' default alarms. A sound file named by a VALARM
// comes from the calendar data: it is only recorded, never run or opened here.
//
// GUI thread only; nothing is locked.

#include <memory>
#include <unordered_map>

#include <wx/datetime.h>
#include <wx/string.h>

class CConfig;
class wxFileConfig;
struct CalendarComponent;
typedef struct icalcomponent_impl icalcomponent;
typedef struct _icaltimezone icaltimezone;

// UID (exactly as given) -> time; an invalid time reads the same as no entry.
typedef std::unordered_map<wxString, wxDateTime> CDateTimeMap;

class CAlarmManager
{
public:
    // settingsFolder: where "alarms.ini" lives; empty for a store that keeps its times in
    // memory only. pConfig: the settings HideFromAlarmAfterDays and AlarmSupportMozillaAlarms
    // are read from (not owned); null reads their defaults.
    CAlarmManager(const wxString& settingsFolder, const CConfig* pConfig);
    virtual ~CAlarmManager();
    CAlarmManager(const CAlarmManager&) = delete;
    CAlarmManager& operator=(const CAlarmManager&) = delete;
    // The settings object to read from from now on (it replaced the one given before).
    void SetConfig(const CConfig* pConfig) { m_pConfig = pConfig; }

    // Forgets both maps and closes the file.
    void Clear();
    // Clear(), then opens "alarms.ini" (a missing file gives empty maps; it is created on the
    // first write) and loads both groups.
    void ReloadAlarms();

    // The later of the dismissal the item carries and the one in the file; invalid for none.
    [[nodiscard]] wxDateTime GetAlarmDismissTime(CalendarComponent* pComponent) const;
    // Records a dismissal in the item (the caller stages the changed copy) and in the file; an
    // invalid time clears it. LAST-MODIFIED becomes now, so the calendars take the change. False
    // when the file could not be written (logged); the item and the memory are changed anyway.
    bool SetAlarmDismissTime(wxDateTime time, icalcomponent* pIcalComponent, icaltimezone* timezone);
    [[nodiscard]] wxDateTime GetAlarmSnoozeTime(const wxString& strGUID) const;
    // An invalid time clears the snooze time. False when the file could not be written.
    bool SetAlarmSnoozeTime(wxDateTime time, const wxString& strGUID);

    // The map's time for the UID; invalid when it has none.
    [[nodiscard]] static wxDateTime GetAlarmTime(const wxString& strGUID, const CDateTimeMap& alarmMap);
    // Sets the map's entry and writes it into the group strPath of the file; an invalid time
    // removes the entry (and the group when it becomes empty). False when the file is not open
    // or could not be written.
    bool SetAlarmTime(wxDateTime time, const wxString& strGUID, CDateTimeMap& alarmMap, const wxString& strPath);

    // Days after which an event's alarm no longer rings (never negative).
    [[nodiscard]] int GetHideFromAlarmAfterDays() const;
    // Whether X-MOZ-LASTACK is read and written.
    [[nodiscard]] bool GetSupportMozillaAlarms() const;

    // The dismissal an item carries: X-TOSKAVELIN-LASTALARMACK, else (with bMozilla)
    // X-MOZ-LASTACK of the item or of its first VALARM, in the item's display zone.
    [[nodiscard]] static wxDateTime GetItemDismissTime(CalendarComponent* pComponent, bool bMozilla);

    [[nodiscard]] wxString GetFilePath() const;

private:
    bool WriteFile();
    // The settings object given, else one that holds the defaults.
    const CConfig& Settings() const;

    const wxString m_SettingsFolder;
    const CConfig* m_pConfig;                      // not owned; null: the defaults
    CDateTimeMap m_AlarmDismissTimes;              // UID -> last dismissal
    CDateTimeMap m_AlarmSnoozeTimes;               // UID -> snoozed until
    std::unique_ptr<wxFileConfig> m_pFileConfig;   // the open "alarms.ini", or null
};

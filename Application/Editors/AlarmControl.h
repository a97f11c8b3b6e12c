#pragma once
// AlarmControl: one alarm row of an editor or of the bulk change dialog (remove button, label,
// amount, unit, closing text, sound button, delivery method) and what the row was read from.
// CAlarmControlArray holds a window's rows in the order they were added, which is their order
// on screen. The rows are built, removed and written by the static row operations of
// CDialogComponent. GUI thread only.
#include <vector>

#include <libical/ical.h>

#include <wx/string.h>

class wxBitmapButton;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;

enum eAlarmType
{
    ALARM_TYPE_ALERT = 0,
    ALARM_TYPE_EMAIL = 1,
    ALARM_TYPE_SMS = 2,
};

struct AlarmControl
{
    AlarmControl() = default;
    ~AlarmControl();
    AlarmControl(const AlarmControl&) = delete;
    AlarmControl& operator=(const AlarmControl&) = delete;

    wxStaticText* Alarm = nullptr;          // "Alarm:"
    wxSpinCtrl* AlarmTime = nullptr;        // id 1009, -999..999; negative: after the start
    wxComboBox* AlarmChoise = nullptr;      // id 1010: 0 minutes, 1 hours, 2 days
    wxBitmapButton* AlarmSound = nullptr;   // id 1011
    wxBitmapButton* AlarmRemove = nullptr;  // id 1065
    wxString strAlarmFile;                  // the custom sound; empty: the default sound
    bool bAlarmNoSound = false;             // the alarm plays no sound
    wxComboBox* AlarmMethod = nullptr;      // id 1008: an eAlarmType

    // The VALARM the row was read from (owned) and the row's values as read: while the row
    // still shows them, the alarm is written back as it came, so a trigger after the item, a
    // trigger at a date and time, and the action and attachment another program gave it stay
    // untouched. Null for a row the user added.
    icalcomponent* pOriginal = nullptr;
    int readTime = 0;
    int readChoise = 0;
    int readMethod = 0;
    wxString readFile;
    bool readNoSound = false;
};

using CAlarmControlArray = std::vector<AlarmControl*>;

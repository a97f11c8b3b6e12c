#pragma once
// ComponentTemplate: one event or task template, filled by an editor from its fields and kept
// in the settings file under "Templates/Event/<name>" or "Templates/Todo/<name>".

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

struct ComponentTemplate
{
    wxString name;   // as the user typed it
    wxString summary;
    wxString location;
    wxString url;
    wxString description;
    int startTime = -1;   // minutes after midnight; -1: no time
    int endTime = -1;
    int sensitivity = 0;
    bool busy = true;
    // Parallel per-alarm arrays: element i of each describes alarm i.
    wxArrayInt alarmTimes;
    wxArrayInt alarmChoises;
    wxArrayInt alarmMethods;
    wxArrayString alarmFiles;
    wxArrayInt alarmNoSounds;
    wxString calendars;
    wxString categories;
    bool allday = true;
    bool startDefined = false;
    bool dueDefined = false;
    bool showInCalendar = true;
    int priority = 0;
    int status = 0;
    int progress = 0;
    bool repeat = false;
    int repeatCount = 1;
    int repeatType = 2;
    int weeklyDays = 0;
    int monthlySelection = 0;
    int repeatEnd = 0;
    int repeatTimes = 1;
    bool datesLinked = true;
};

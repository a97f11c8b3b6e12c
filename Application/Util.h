#pragma once
// CUtil: the static helpers that the whole program shares. They keep no state between calls;
// the text, list, number and iCalendar helpers are also called on the calendar sources' threads.
// Helpers that need the GUI toolkit (colours, icons) are defined in UtilGui.cpp, which is part
// of the GUI library; everything else is in Util.cpp.

#include <unordered_map>
#include <unordered_set>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

class CConfig;
struct CalendarComponent;
struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;
struct _icaltimezone;
typedef struct _icaltimezone icaltimezone;

// Hash containers keyed by text, case-sensitive.
typedef std::unordered_map<wxString, wxString> CStringMap;
typedef std::unordered_map<wxString, CStringMap> CStringMapMap;
typedef std::unordered_set<wxString> CStringSet;

class CUtil
{
public:
    // ---- Value parsing and formatting helpers -------------------------------------------

    // Every "/" becomes "_#FS#_": a text used as an INI key must not hold the group separator.
    static wxString EncodeForIni(const wxString& text);
    // Every "_#FS#_" becomes "/".
    static wxString DecodeForIni(const wxString& text);

    // ---- iCalendar property helpers -----------------------------------------------------

    // ---- Date and time text -------------------------------------------------------------

    // The settings the date texts read, on the GUI thread only. The settings refresh copies
    // them from the settings object; until it does they hold the documented defaults.
    struct DateTextSettings
    {
        wxString timeFormat;                                   // "TimeFormat"; empty: "%#H:%M"
        wxString dateFormat;                                   // "DateFormat"; empty: "%x"
        bool useTodayAndTomorrow = true;                       // "UseTodayAndTomorrow"
        int weekendDays = 65;                                  // "WeekendDays": bit n = weekday n, 128 = second Saturday
        int addYearsForCategories = 0;                         // "AddYearsForCategories": 1 = ordinal
        wxString addYearsCategoryList = "Birthday;Anniversary";   // "AddYearsCategoryList"
    };
    static DateTextSettings& GetDateTextSettings();
    // Takes the date text settings from the settings object (the global values).
    static void LoadDateTextSettings(const CConfig& config);

    // Sets the hour and minute of `time` from a typed time of day (9:30, 930, 9 p.m.); the
    // date and seconds stay. Never fails: text without digits gives 0:00.
    static void ParseTime(wxDateTime& time, const wxString& strTime);
    // Sets dtTarget to a typed date (24.12., 12/24, 1.2.2027) or day word (today, tomorrow,
    // a weekday) at local midnight; unchanged when the text holds none, invalid for a date
    // that does not exist.
    static void ParseDate(wxDateTime& dtTarget, const wxString& strDate);
    // The time of day / the date in the user's format (local time); FormatDate may give
    // "today", "tomorrow" or "yesterday" instead.
    static wxString FormatTime(const wxDateTime& time);
    static wxString FormatDate(const wxDateTime& time, bool showTodayAndTomorrow);
    // A user's format made safe for wxDateTime::Format on this platform: a stray "%" shows as
    // itself, the program's own codes %D, %HS, %HE and %HF are dropped, and the Windows flag
    // "%#" (no leading zero) becomes glibc's "%-".
    static wxString EncodeDateString(const wxString& strText);
    // Translated month (1 to 12) and weekday (0 = Sunday to 6) names; empty outside the range.
    static wxString GetMonthName(int iMonth, bool bAbbrev);
    static wxString GetWeekdayName(int iWeekday, bool bAbbrev, bool bFirstLetter, bool bTranslate);
    // The weekend mask: a weekday's bit; a date's weekday, or a second Saturday with bit 7.
    static bool IsWeekend(int weekday);
    static bool IsWeekend(const wxDateTime& dtDay);
    // Replaces [days], [weeks], [months] and [years] (optionally "=date") counted from dtStart.
    static wxString& ReplaceKeywords(wxString& strText, wxDateTime dtStart);
    // The date a keyword's date text names ("2030", "YYYY", "YYYYMMDD" with placeholders).
    static wxDateTime ExtractDate(wxString strDate, const wxDateTime& dt);
    // Minutes as "1 day 1 hour" and the like, optionally with the moment they lead to.
    static wxString FormatMinutesToString(int value, bool withCurrent);
    // "1st", "2nd", "11th", "21st", "111th" (translated).
    static wxString GetOrdinalNumber(int number);
    // " (25)" or " (25th)" for an anniversary item on dtTarget: an item whose CATEGORIES, or
    // failing that one of its calendars' visual categories, is in "AddYearsCategoryList".
    // Empty for other items and for less than one year.
    static wxString GetYearsFromStart(icalcomponent* pIcalComponent, const wxArrayString& calendarVisualCategories,
                                      icaltimezone* displayZone, const wxDateTime& dtTarget);
    static wxString GetYearsFromStart(CalendarComponent* pComponent, const wxDateTime& dtTarget);
    // Local midnight of the date; returns dt.
    static wxDateTime& ResetTime(wxDateTime& dt);
    // Moves a date by whole local days; a daylight-saving change at that hour is corrected.
    static wxDateTime& AddDays(wxDateTime& date, int iDays);
    static wxDateTime& SubtractDays(wxDateTime& date, int iDays) { return AddDays(date, -iDays); }

    // ---- Screen geometry, dialog placement and paths ------------------------------------
};

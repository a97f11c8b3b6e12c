#pragma once
// ListBoxComponent: one row of the manager's item list, the snapshot of an event or task that
// the list sorts, filters and draws without reading the item's iCalendar data again. With
// 100,000 items a row must stay small: its dates and numbers are its own, but its texts point
// into the stored item's data (UTF-8, owned by the store). The store tells the manager before
// it frees any record (CCalendarManager::ManagerListener), and the manager lets go of every
// row at once, so a row never outlives the data it points into. GUI thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

struct CalendarComponent;

struct ListBoxComponent
{
    // The stored item (not owned): its calendars, computed alarms and categories are read
    // from it while the row lives.
    CalendarComponent* record = nullptr;
    // Texts of the item's data, UTF-8, never null (an empty text when absent); not owned.
    const char* uid = "";
    const char* parentUid = "";   // the first RELATED-TO: the parent task's UID
    const char* summary = "";
    const char* location = "";
    const char* url = "";
    const char* description = "";
    const char* attachment = "";  // the first ATTACH's value as stored

    wxDateTime dtStart;      // start of the occurrence the row shows; invalid when none
    wxDateTime dtEnd;        // its end (a task's due); an all-day event's last day
    wxDateTime dtCreated;    // DTSTAMP
    wxDateTime dtModified;   // LAST-MODIFIED, else DTSTAMP
    wxDateTime dtDismiss;    // when the item's alarm was last dismissed
    wxDateTime dtSnooze;     // until when it is snoozed; invalid when it is not
    wxDateTime completed;    // a task's COMPLETED

    ListBoxComponent* parent = nullptr;   // the parent task's row when it is listed; not owned
    int subtasklevel = 0;
    unsigned int sortIndex = 0;   // the row's place while the list sorts (its sort keys)
    // The same for every row of the same categories (0: none), as the store numbers them; -1
    // when the store has not numbered the item's. The filter tests each set of categories once.
    int categoryClass = -1;
    // The same for every row of one build with the same calendars; c_NoGroup when not known.
    static constexpr unsigned short c_NoGroup = 0xFFFF;
    unsigned short calendarGroup = c_NoGroup;
    // libical's values of both lie between 10000 and 11000.
    icalproperty_status status : 16;   // a task's effective status
    icalproperty_class classValue : 16;   // 0: no CLASS
    unsigned char recurring = 0;   // icalrecurrencetype_frequency; 7: no recurrence
    unsigned char priority = 0;    // 0 to 9, 0 undefined
    unsigned char percents = 0;
    unsigned char alarmCount = 0;  // VALARMs with a TRIGGER (at most 255 counted)
    bool bAllDay = false;

    ListBoxComponent() : status(ICAL_STATUS_NONE), classValue(static_cast<icalproperty_class>(0)) {}

    // The texts as the toolkit's strings.
    wxString GetGuid() const { return wxString::FromUTF8(uid); }
    wxString GetParentGuid() const { return wxString::FromUTF8(parentUid); }
    wxString GetSummary() const { return wxString::FromUTF8(summary); }
    wxString GetLocation() const { return wxString::FromUTF8(location); }
    wxString GetUrl() const { return wxString::FromUTF8(url); }
    wxString GetDescription() const { return wxString::FromUTF8(description); }
    // The attachment's display name: the file name of the stored value before its first '~'
    // that no backslash escapes (an escaped '~' stays, without its backslash).
    wxString GetAttachment() const;
    // The names of the calendars that hold the item, in the item's order.
    wxArrayString GetCalendars() const;
    // The item's categories, each through the translation catalogue unless bStored.
    wxArrayString GetCategories(bool bStored = false) const;
    // Per alarm with a TRIGGER, in order: how long before the start it rings, and when it rings
    // (the item's computed alarm at that place; invalid when there is none).
    wxArrayString GetAlarmTexts() const;
    std::vector<wxDateTime> GetAlarmTimes() const;
    // The first calendar's and the first category's name (empty when none), for sorting.
    wxString GetFirstCalendar() const;
    wxString GetFirstCategory() const;
    // The start when valid, else the end.
    const wxDateTime& GetStartOrEnd() const { return dtStart.IsValid() ? dtStart : dtEnd; }
};

typedef std::vector<ListBoxComponent*> CListBoxComponentArray;
typedef std::unordered_map<wxString, ListBoxComponent*> CListBoxComponentMap;

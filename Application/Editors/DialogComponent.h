#pragma once
// CDialogComponent: the base of the event and task editors. The window itself is not built
// yet; what exists are the release of the cached category icons, the editor's date and time
// fields (DialogComponentDates.cpp), the building and reading of the item's iCalendar
// component from and into the fields (DialogComponentBuild.cpp) and the arrangement of the
// fields on the two pages (DialogComponentArrange.cpp), which the window uses once it is there.
//
// Date and time fields: each of start and end is a date picker plus an editable combo box of
// times of day, one entry every TimeSpanInEditor minutes from midnight. m_StartDT and
// m_EndDT hold the start and end as last read from the controls; while m_DatesLinked is set
// the end follows the start. Every control pointer may be null (the field is not shown).
// GUI thread only.

#include <libical/ical.h>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Settings/Config.h"   // CIndexMap

struct CalendarComponent;
class wxButton;
class wxChoice;
class wxGridBagSizer;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxWindow;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxDateEvent;
class wxDatePickerCtrl;
class wxFocusEvent;

class CDialogComponent
{
public:
    // Bits of m_Modified: what the user changed since the last save.
    static constexpr int MODIFIED_FIELDS = 0x1;
    static constexpr int MODIFIED_ALARMS = 0x2;
    static constexpr int MODIFIED_CALENDAR = 0x4;
    static constexpr int MODIFIED_END = 0x8;
    static constexpr int MODIFIED_TIME = 0x10;

    CDialogComponent() = default;
    virtual ~CDialogComponent() = default;
    CDialogComponent(const CDialogComponent&) = delete;
    CDialogComponent& operator=(const CDialogComponent&) = delete;

    // The UID of the item the editor shows.
    wxString GetID() const;
    // A calendar reports whether it wrote the editor's item; the editor stops waiting for it.
    void SetEventWritten(bool bSuccess, const wxString& strCalendar);

    // Frees the cached category icons of the editors.
    static void ClearCategoryBitmaps();

    // ---- Date and time fields ------------------------------------------------------------

    // The step of the time lists in minutes: TimeSpanInEditor clamped to 1..60 (30 without
    // settings). Read each time.
    static int GetTimeSpan();
    // Fills the time box with one entry per step from midnight (the last minutes of the day
    // stay without one when the step does not divide the day) and selects the first entry
    // later than the current time of day, or the last entry.
    static void FillTimeList(wxComboBox* pTimeBox);
    // Shows the value's time of day: selects its entry when it has one, else puts the
    // formatted time into the box's text.
    static void SetTimeToControl(wxComboBox* pTimeBox, const wxDateTime& time);
    // Sets hour and minute of `time` from the box: the selected entry, or the typed text
    // (CUtil::ParseTime) when nothing is selected or the text differs from the entry.
    static void GetTimeFromControl(wxComboBox* pTimeBox, wxDateTime& time);
    // The picker's date; invalid without a picker.
    static wxDateTime GetDateValue(wxDatePickerCtrl* pPicker);
    // Shows the value's date (at midnight); nothing without a picker or a valid value.
    static void SetDateValue(wxDatePickerCtrl* pPicker, const wxDateTime& date);

    // The start: date plus time, or the date at midnight when the all-day box is ticked or
    // there is no start time box.
    wxDateTime GetStart() const;
    // The end or due: date plus time unless the all-day box is ticked; bIncludeTimeAlways
    // applies the time box all the same.
    wxDateTime GetEnd(bool bIncludeTimeAlways) const;
    // Write the controls only (the time box unless all-day is ticked); m_StartDT and m_EndDT
    // stay as they are.
    void SetStart(const wxDateTime& start);
    void SetEnd(const wxDateTime& end);

    // What the user does with the fields; each keeps m_StartDT, m_EndDT and the linked end
    // consistent and ends with UpdateControls.
    void OnStartDateChanged(wxDateEvent& event);
    void OnEndDateChanged(wxDateEvent& event);
    void OnStartTimeChanged(wxCommandEvent& event);
    void OnEndTimeChanged(wxCommandEvent& event);
    void OnLinkDates(wxCommandEvent& event);
    void OnAllDay(wxCommandEvent& event);
    // Focus leaves a time box: a typed time takes effect as a chosen one would.
    void OnKillFocusStartTime(wxFocusEvent& event);
    void OnKillFocusEndTime(wxFocusEvent& event);

    // ---- The item's iCalendar component ---------------------------------------------------

    // A new VEVENT or VTODO (owned by the caller) from the fields: a deep copy of the stored
    // item when m_ID names one (what the fields do not cover stays), else a new item, which
    // gets its UID here. The event and task editors add their own properties.
    virtual icalcomponent* CreateComponent(icalcomponent_kind kind, icaltimezone* timezone);
    // Stages the component (taken over) for the chosen calendars with the flags write and
    // overwrite and flushes the store; without any calendar handler warns and frees it.
    virtual void AddComponent(icalcomponent* pIcalComponent);
    // What the editor takes from a stored item when it opens for it: the read-only marks, the
    // recurrence, the category, the calendars, the occurrence date and the attachment. pDate
    // is the occurrence the editor was opened for (may be null).
    void InitializeFromComponent(CalendarComponent* pComponent, const wxDateTime* pDate);
    // The zone the fields are read in: the item's own (unless UTC), else that of the first
    // chosen calendar; may be null.
    icaltimezone* FindCalendarTimezone();
    // The configured calendars, in order, that exist, are enabled and take this kind of item.
    wxArrayString GetEnabledCalendars();
    // The calendar box's text: one name or several joined by ";"; empty without a box.
    wxString GetSelectedCalendars() const;
    // Selects the category in the box, or puts the text there when it has no such entry;
    // only while the box exists and is enabled.
    void SetSelectedCategories(const wxString& strCategories);

    // ---- Field arrangement ------------------------------------------------------------------

    // Shows each customisable field on the page the user chose (CustomizedEvent or
    // CustomizedTodo), hides the other copy and the other kind's fields, points the members at
    // the copies in use and closes the gaps in both page grids. Hides the button of the
    // Additional page when no field is placed there. Returns the field map.
    CIndexMap ArrangeWidgets(wxWindow* pAdditionalButton);
    // Renumbers the rows of a page grid so that the shown items fill rows 0, 1, ... (a row
    // starts at every item in column 0); hidden items go below, from row 100.
    static void ResetWidgetPositions(wxGridBagSizer* pSizer);

protected:
    // One customisable control: the common copy (id) is shown on page 0, the additional one
    // (id + 1000) on page 1, neither on any other page; with bLabel the control before each
    // copy, with bContainer its parent, follows it. Returns the copy of the page (the
    // additional one when neither is shown).
    template <typename T>
    T* ToggleWidgetVisibility(const wxString& strGroup, const CIndexMap& map, int id, bool bLabel, bool bContainer);
    // Hides both copies (and their labels when asked); returns the common copy.
    template <typename T> T* HideWidget(int id, bool bLabel);
    // The control with the id on either page; null when there is none.
    wxWindow* FindField(int id) const;

    // Write the alarm rows into the item / read them from it.
    virtual void CreateAlarm(icalcomponent* pIcalComponent, icaltimezone* timezone);
    virtual void ParseAlarm(icalcomponent* pIcalComponent);
    // The Base64 text of a small PNG of the picture, or empty text.
    wxString LoadScaleAndEncode(const wxString& strFileName);

    // Brings enabled states, the invalid-date mark and the link image up to date; the base
    // sets m_InvalidDate.
    virtual void UpdateControls();
    // Sets the recurrence page up again from the given date.
    virtual void InitializeRecurrence(const wxDateTime& date, bool bFromComponent);

    bool m_Todo = false;   // a task editor: the end is the due date
    wxString m_ID;         // the item's UID; empty until a new item is first built
    int m_HandlerCheckFlags = 2;   // what each chosen calendar must support
    icaltimezone* m_TimeZone = nullptr;   // the item's own zone, when it was read from one
    CStringMap m_CategoryTranslations;    // shown category name -> English name
    wxFileName m_AttachmentFilename;      // the attached file; empty: none
    bool m_ReadOnlyCalendar = false;      // no calendar of the item can be written
    bool m_ReadOnlyComponent = false;     // the item itself is marked read-only
    bool m_DisableDescription = false;    // the description must not be edited
    bool m_Recurring = false;             // the item read has a recurrence rule
    bool m_DeleteEnabled = false;         // the item exists in the store

    wxTextCtrl* m_Summary = nullptr;
    wxComboBox* m_Location = nullptr;
    wxTextCtrl* m_Url = nullptr;
    wxTextCtrl* m_Description = nullptr;
    wxChoice* m_Sensitivity = nullptr;    // 0 no classification, 1 private, 2 public
    wxComboBox* m_CategoriesCombo = nullptr;
    wxComboBox* m_CalendarCombo = nullptr;
    wxWindow* m_AttachmentAdd = nullptr;     // the link that names the attached file
    wxWindow* m_AttachmentLabel = nullptr;   // shown while the attachment field is in use
    wxWindow* m_AttachmentDelete = nullptr;
    wxDatePickerCtrl* m_ExceptionDate = nullptr;

    wxPanel* m_CommonPanel = nullptr;       // the General page
    wxPanel* m_AdditionalPanel = nullptr;   // the Additional page
    wxStaticText* m_TimeZoneLabel = nullptr;
    wxStaticText* m_TimeZoneValue = nullptr;
    wxButton* m_AddAlarm = nullptr;
    wxComboBox* m_Progress = nullptr;        // tasks only
    wxStaticText* m_ProgressLabel = nullptr;
    wxComboBox* m_Status = nullptr;
    wxComboBox* m_Priority = nullptr;
    wxCheckBox* m_StartCheck = nullptr;
    wxCheckBox* m_DueCheck = nullptr;
    wxCheckBox* m_ShowInCalendar = nullptr;
    wxCheckBox* m_Busy = nullptr;            // events only

    int m_Modified = 0;    // MODIFIED_ bits

    wxDatePickerCtrl* m_StartDate = nullptr;
    wxComboBox* m_StartTime = nullptr;
    wxDatePickerCtrl* m_EndDate = nullptr;
    wxComboBox* m_EndTime = nullptr;
    wxCheckBox* m_AllDayEvent = nullptr;
    wxButton* m_LinkDates = nullptr;

    wxDateTime m_StartDT;   // invalid until the editor is filled
    wxDateTime m_EndDT;
    bool m_DatesLinked = true;
    bool m_InvalidDate = false;   // the end lies before the start

private:
    bool IsAllDay() const;
};

#pragma once
// CDialogComponent: the window in which one event or task is created or edited, the base of
// the event and task editors. It is a frame of its own (any number may be open, one per item),
// made of three pages loaded from the layout resources ("CommonPanel" General,
// "AdditionalPanel" Additional, "RecurrencePanel" Recurrence) beside a column of page buttons,
// a row with Delete, a progress text, OK and Cancel, and a File menu. The concrete editor loads
// the frame "Editor" into this object, runs InitializeControls and fills the fields.
//
// The window's pieces live by concern: DialogComponentWindow.cpp (building the frame, the
// page buttons, focus and keys, the information bars, the enabling of commands, the change
// handlers), DialogComponentSave.cpp (saving, closing, deleting, the calendars' write reports,
// the location history), DialogComponentDates.cpp (the date and time fields),
// DialogComponentBuild.cpp (building and reading the item's iCalendar component),
// DialogComponentCategories.cpp (the category box and its pictures),
// DialogComponentCompletion.cpp (the summary and location fields that complete) and
// DialogComponentArrange.cpp (which page shows each field).
//
// Every customisable field exists on the General page with an id N and on the Additional page
// with N + 1000; the arrangement points the member at the copy in use. Date and time fields:
// each of start and end is a date picker plus an editable combo box of times of day, one entry
// every TimeSpanInEditor minutes from midnight. m_StartDT and m_EndDT hold the start and end as
// last read from the controls; while m_DatesLinked is set the end follows the start. Every
// control pointer may be null (the field is not in the window). GUI thread only; the
// calendars' write reports reach an editor through the control window on the GUI thread.

#include <functional>
#include <map>
#include <vector>

#include <libical/ical.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "Application/Core/StringTypes.h"
#include "Application/Dialogs/AutoCompleter.h"
#include "Application/Editors/AlarmControl.h"
#include "Application/Model/Util.h"        // CDateArray
#include "Application/Settings/Config.h"   // CIndexMap

struct CalendarComponent;
class CCalendarHandler;
struct ComponentTemplate;
class CBitmapPanel;
class CItemCalendar;
class CConfig;
class wxBitmapComboBox;
class wxButton;
class wxChoice;
class wxGridBagSizer;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTextEntry;
class wxWindow;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxDateEvent;
class wxDatePickerCtrl;
class wxFocusEvent;
class wxIdleEvent;
class wxKeyEvent;
class wxShowEvent;
class wxTimerEvent;
class wxCloseEvent;
class wxMenu;

class CDialogComponent : public wxFrame
{
public:
    // Bits of m_Modified: what the user changed since the last save.
    static constexpr int MODIFIED_FIELDS = 0x1;
    static constexpr int MODIFIED_ALARMS = 0x2;
    static constexpr int MODIFIED_CALENDAR = 0x4;
    static constexpr int MODIFIED_END = 0x8;
    static constexpr int MODIFIED_TIME = 0x10;

    // Ids of the window's own controls and commands.
    enum
    {
        ID_PAGE_GENERAL = 109,
        ID_PAGE_ADDITIONAL = 110,
        ID_PAGE_RECURRENCE = 111,
        ID_ANIM_TIMER = 309,
        ID_DELETE = 1050,
        ID_MENU_SAVE = 1051,
        ID_MENU_DELETE = 1052,
        ID_MENU_CLOSE = 1053,
        ID_MENU_SAVE_TEMPLATE = 1054,
        ID_MENU_DELETE_TEMPLATE = 1055,
        ID_MENU_SET_TEMPLATE = 1056,
        ID_MENU_SAVE_AS_NEW = 1057,
        ID_PROGRESS_TEXT = 1063,
        ID_MENU_CLOSE_ACCEPT = 1074,
        ID_MENU_SAVE_TO_FILE = 1077,
        ID_MENU_PRINT = 1078,
        ID_ATTACHMENT_ADD = 1082,
        ID_INFO_CLOSE = 1089,
        ID_OK = 5100,
        ID_CANCEL = 5101,
    };

    // Only the concrete editors make one: stores the name of the desktop window the editor was
    // opened from (skin name and window id joined by "::") and joins the control window's list
    // of open editors. No window is made here.
    explicit CDialogComponent(const wxString& strTriggerWindowName = wxString());
    // Leaves the list of open editors (while the control window is there).
    ~CDialogComponent() override;
    CDialogComponent(const CDialogComponent&) = delete;
    CDialogComponent& operator=(const CDialogComponent&) = delete;

    // The UID of the item the editor shows; empty for a new item never saved.
    wxString GetID() const;
    // Whether the user changed something since the last save (closing asks then).
    bool IsModified() const { return m_Modified != 0; }
    // Whether the item the editor shows is in the store (read from it or saved).
    bool IsStored() const { return m_DeleteEnabled && !m_ID.empty(); }
    // A calendar reports whether it wrote (or removed) the editor's item.
    void SetEventWritten(bool bSuccess, const wxString& strCalendar);
    // The store no longer holds the editor's item (a sync removed it): an editor without
    // changes closes; one with changes stays open as a new item and says why, so nothing the
    // user typed is lost.
    void ItemRemoved();
    // The application quits: an editor with changes asks whether to save them (Cancel keeps
    // the application running); false when the user cancelled.
    [[nodiscard]] bool CloseForQuit();
    // Every open editor closes for the quit as CloseForQuit says; false (the rest staying open)
    // as soon as the user cancels in one.
    [[nodiscard]] static bool CloseAllForQuit();
    // The changes of an editor that must close without asking (no box can be shown) are written
    // as an iCalendar file into the settings folder's "drafts" folder, named by the UID, so
    // they can be imported again; the file's path, empty when nothing changed or it failed.
    wxString KeepDraft();
    // Every open editor (top-level windows that are editors), in the toolkit's order.
    static std::vector<CDialogComponent*> GetOpenEditors();
    // The open editor of the UID, or null; an empty UID finds none.
    static CDialogComponent* FindOpenEditor(const wxString& strId);

    // Builds the frame's content from the three pages; the concrete editors run it first in
    // their own and lay the frame out afterwards.
    virtual void InitializeControls();
    // Focuses the first shown child of the panel that is not a static text.
    static void FindAndSetFocus(wxWindow* pPanel);
    // Shows the text in the recurrence (bRecurrence) or the general information bar, with the
    // bar's close button when `close` is set; an empty text hides the bar.
    void ShowInfoText(const wxString& strText, bool bRecurrence, bool close);
    // Puts the text into an information bar's label, wrapped at the width the bar gives it
    // now and whenever that width changes.
    static void SetWrappedText(wxStaticText* pText, const wxString& strText);
    // Enables the OK and Delete buttons and the File menu's commands by what can be done now.
    void EnableMenuItems();

    // ---- Saving, closing and deleting -----------------------------------------------------
    // The common end of every save; the concrete editors build and stage the item first.
    virtual void OnSave(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // Asks whether to save the changes: 5103 save, 5104 discard, 5101 cancel; 5104 without
    // asking when nothing changed.
    int SaveChanges();
    // Writes the component (taken over) to an iCalendar file the user chooses.
    void SaveToFile(icalcomponent* pIcalComponent);
    // Waits for the chosen calendars to report their writes, the pages disabled.
    void WaitForWrite();
    // Adds the location to the history held by the settings (PreviousLocationsWithCount, with
    // PreviousLocations as its older form), in the order of PreviousLocationMode.
    static void UpdateLocationHistory(CConfig& config, const wxString& strLocation);
    // The names of the location history, in the order the location box offers them.
    static wxArrayString GetLocationHistory(const CConfig& config);

    // ---- The category field (DialogComponentCategories.cpp) ----------------------------------

    // Fills the category box with an empty entry, every category (sorted, each with its
    // picture) and "<Hidden>", and shows the first category of SelectedCategories. A plain box
    // of the layout that sits in a sizer is first replaced, in its place, by an auto-completing
    // one (pBox then points at it). Nothing without a box; the caption is not used.
    static void FillCategories(wxStaticText* pCaption, wxBitmapComboBox*& pBox);
    // The picture of the category, or the default one (a blank until the cache is built).
    static wxBitmap GetCategoryBitmap(const wxString& strName);
    // Forgets the calendar item, frees the cached pictures / draws them with the calendar item
    // that registered itself last (nothing when the cache is full or none did).
    static void ClearCategoryBitmaps();
    static void CreateCategoryBitmaps();
    // The calendar item that draws the pictures (not owned); ForgetCalendarItem is called by a
    // calendar item that goes, and forgets it only when it is the one remembered.
    static void SetCalendarItem(CItemCalendar* pCalendar);
    static void ForgetCalendarItem(const CItemCalendar* pCalendar);
    // The category box's text as typed or chosen; empty without a box.
    wxString GetSelectedCategories() const;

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
    // The item as CreateComponent builds it, for a look at it (a print, a draft) rather than a
    // save: no question is asked on the way, so neither the user nor the fields are changed.
    icalcomponent* BuildToShow();
    // Stages the component (taken over) with the flags write and overwrite and flushes the
    // store. The item keeps every calendar it lives in; a changed choice replaces only the
    // calendar chosen before. Without any calendar handler it warns and frees the component.
    // False, the editor staying open with its changes, when no calendar took the item.
    [[nodiscard]] virtual bool AddComponent(icalcomponent* pIcalComponent);
    // What the editor takes from a stored item when it opens for it: the read-only marks, the
    // recurrence, the category, the calendars, the occurrence date and the attachment. pDate
    // is the occurrence the editor was opened for (may be null).
    void InitializeFromComponent(CalendarComponent* pComponent, const wxDateTime* pDate);
    // The zone the item is written in: its own (unless UTC), else that of the first chosen
    // calendar, else (unless the item was read in UTC) the computer's; null: UTC.
    icaltimezone* FindCalendarTimezone();
    // The configured calendars, in order, that exist, are enabled and take this kind of item.
    wxArrayString GetEnabledCalendars();
    // The calendar box's text: one name or several joined by ";"; empty without a box.
    wxString GetSelectedCalendars() const;
    // Selects the category in the box (case ignored), or puts the text there when it has no
    // such entry; only while the box exists and is enabled.
    void SetSelectedCategories(const wxString& strCategories);
    // The same for any category box, without a change event.
    static void SelectCategory(wxBitmapComboBox* pBox, const wxString& strCategories);

    // ---- Field arrangement ------------------------------------------------------------------

    // Shows each customisable field on the page the user chose (CustomizedEvent or
    // CustomizedTodo), hides the other copy and the other kind's fields, points the members at
    // the copies in use and closes the gaps in both page grids. Hides the button of the
    // Additional page when no field is placed there. Returns the field map.
    CIndexMap ArrangeWidgets(wxWindow* pAdditionalButton);
    // Renumbers the rows of a page grid so that the shown items fill rows 0, 1, ... (a row
    // starts at every item in column 0); hidden items go below, from row 100.
    static void ResetWidgetPositions(wxGridBagSizer* pSizer);

    // ---- Alarm rows ---------------------------------------------------------------------------
    // These need no editor, so that the bulk change dialog builds and writes the same rows.

    // Builds a row in pParent: into the sizer of pParent, at index pos with inBulkChange, else
    // below the rows already there. Null (nothing built) when pParent has no sizer; the caller
    // adds the row to its array.
    static AlarmControl* CreateNewAlarm(wxWindow* pParent, int time, int choise, eAlarmType method, wxString strFile,
                                        bool bTodo, wxImage removeBitmap, wxImage speakerBitmap, int pos,
                                        bool bNoSound, bool inBulkChange);
    // Takes the row out of the array and the window and frees it.
    static void RemoveAlarm(wxWindow* pParent, CAlarmControlArray& Alarms, AlarmControl* pAlarm, bool inBulkChange);
    // Lets the user choose the sound of the row whose sound button is given; true when confirmed.
    static bool ChooseAlarmSound(wxObject* pSoundButton, CAlarmControlArray& Alarms, wxWindow* pParent,
                                 bool bCustomSound);
    // Replaces the item's VALARMs by the rows. bResetAck clears the item's dismiss and snooze
    // times; bLimitTime holds alarms to at most 28 days ahead.
    static void CreateAlarms(icalcomponent* pIcalComponent, CAlarmControlArray& Alarms, bool bResetAck,
                             bool bLimitTime, icaltimezone* timezone);
    // Enables or disables the row of the method box, but for its remove button and method box.
    static void EnableAlarmControls(wxComboBox* pCombo, bool bEnable);
    // The amount and unit a VALARM's trigger reads as: the largest whole unit of the minutes
    // ahead (minutes after the item are negative; a trigger at a date and time is 0 minutes).
    static void ReadTrigger(icalcomponent* pValarm, int& time, int& choise);

    // Test seam: when set, it chooses from the attachment's Open / Save menu (the id chosen, 0
    // for none) in place of the user.
    static std::function<int(wxMenu& menu)> c_ChooseFromMenu;

    // The rows the chosen calendars allow: 0, 1 or 5.
    int GetMaxAlarmCount();
    // The rows of the editor, in their order on screen.
    const CAlarmControlArray& GetAlarms() const { return m_Alarms; }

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
    // Adds a row to the editor, unless the add button is missing or disabled.
    virtual void CreateNewAlarm(int time, int choise, eAlarmType method, wxString strFile, bool bNoSound);
    // Removes the rows until none, or with bLeaveLast the most recently added one, is left.
    void RemoveAllAlarms(bool bLeaveLast);
    void OnRemoveAlarm(wxCommandEvent& event);
    void OnAlarmSound(wxCommandEvent& event);
    void OnEditAlarm(wxCommandEvent& event);
    // The Base64 text of a PNG thumbnail of the picture, its longer side ThumbnailSize's;
    // empty for no thumbnail (the setting 0, a file that is no picture). A picture too large
    // to decode or cut short gets a placeholder. (DialogComponentAttachment.cpp)
    wxString LoadScaleAndEncode(const wxString& strFileName);
    // Shows the text in the attachment link, which takes the size the text needs.
    void SetAttachmentLabel(const wxString& strLabel);
    // The calendar copies its stored attachment into a private folder, under the plain name,
    // and the desktop's opener is given that copy; a warning box when it cannot be copied.
    void OpenAttachment(CCalendarHandler& handler, const wxString& strStored, const wxString& strName);

    // Brings enabled states, the invalid-date mark and the link image up to date; the base
    // sets m_InvalidDate.
    virtual void UpdateControls();
    // Makes the window at least as large as the shown page's fields need (never smaller).
    void FitToFields();
    // One-line controls as high as their text needs, date pickers and alarm units as wide.
    void SizeControlsToContent();
    // ---- The recurrence page (DialogComponentRecurrence.cpp) ----------------------------
    // Labels and offers the monthly forms and the weekday boxes for the reference date (an
    // event's start, a task's due). bInitializing keeps the weekdays read from the item; a
    // later date change leaves only the new reference weekday ticked.
    virtual void InitializeRecurrence(const wxDateTime& date, bool bInitializing);
    // The page's rule. UNTIL has the value type of the start: a DATE for an all-day series,
    // otherwise the end of the until date on the item's clock as a UTC date-time, so that the
    // occurrence on that date stays.
    icalrecurrencetype CreateRecurrenceType(const wxDateTime& date, bool bIsDate, icaltimezone* pTimeZone);
    // Replaces the item's RRULE and EXDATE properties by the page. A rule the page cannot show
    // and one the user left as it was stay as read, byte for byte, as do exceptions the user
    // did not change. bUtcTimes: the item's times stay in UTC, so added exceptions are those
    // of a series whose UTC time of day does not change.
    void CreateRecurrence(icalcomponent* pIcalComponent, const wxDateTime& date, bool bIsDate,
                          icaltimezone* pTimeZone, bool bUtcTimes);
    // Whether the item's RRULE stays as read when the page is written for the reference date
    // (true too when there is no rule before or after).
    bool RuleStaysAsRead(icalcomponent* pIcalComponent, const wxDateTime& date, bool bIsDate,
                         icaltimezone* pTimeZone);
    // How the item's times are written. A rule names its days as the clock of its start counts
    // them, so times and a rule that stay as read keep the form they were read in.
    enum eTimeForm
    {
        TIMES_KEPT,   // the user changed neither times nor rule: the properties stay as read
        TIMES_UTC,    // the rule stays, a time changed, the item was in UTC: UTC times
        TIMES_ZONE,   // on the clock of the zone given (the page's rule counts that clock's days)
    };
    eTimeForm GetTimeForm(icalcomponent* pIcalComponent, const wxDateTime& date, bool bIsDate,
                          icaltimezone* pTimeZone);
    // Remembers the times as the fields show them and as the item holds them, when read.
    void RememberReadTimes(icalcomponent* pIcalComponent);
    // What the time fields say: start, end, all-day and the start and due boxes.
    wxString TimesShown() const;
    // Sets a time property as CUtil::SetProperty does, or as the UTC moment with bUtc.
    static void SetTimeProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime value, bool bIsDate,
                                icaltimezone* pTimeZone, bool bUtc);
    // Sets the page from the item's first RRULE and its EXDATEs. A rule whose occurrences the
    // page would not give back (several rules, hourly ones, parts the page has no control for)
    // is kept: the page shows its nearest form, disabled, and says it cannot edit it.
    void ParseRecurrence(CalendarComponent* pComponent, const wxDateTime& dtStartTime, bool bIsDate, bool bIsUTC);
    // Lists the date unless an equal date-time is listed; whether it was added.
    bool AddExceptionDate(const wxDateTime& date);
    void RefreshExceptionList();
    // The page's enabled and shown controls, by the repeat box, the frequency and the forms
    // offered; bExceptions: the calendars hold exceptions.
    void UpdateRecurrenceControls(bool bExceptions);
    // ---- Templates (DialogComponentTemplates.cpp) -------------------------------------------
    // Applies the default template of the editor's kind (DefaultEventTemplate or
    // DefaultTodoTemplate, matched with case), asking nothing; for a new item only.
    void SetDefaultTemplate();
    // Writes the template's fields into the editor; the event and task editors add theirs.
    virtual void SetFromTemplate(ComponentTemplate* pTemplate);
    // A new template (owned by the caller) of the editor's fields under the name.
    virtual ComponentTemplate* CreateTemplate(const wxString& strName);
    // Builds the Template menu, the menu bar's second and last: one item per template (id 700
    // + its index among the sorted names), then save, delete and set the default.
    void RefreshTemplateMenu();

    // Handlers of the window.
    void OnShow(wxShowEvent& event);
    void OnChangePanel(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnDescriptionKey(wxKeyEvent& event);
    void OnFieldChanged(wxCommandEvent& event);
    void OnRecurrenceDateChanged(wxDateEvent& event);
    void OnCalendarChanged(wxCommandEvent& event);
    void UpdateControlsHandler(wxCommandEvent& event);
    void OnCloseInfoText(wxCommandEvent& event);
    void OnCategoryChanged(wxCommandEvent& event);
    // Handlers of the alarm rows, the recurrence page, the attachment and the templates: a
    // template chosen from the menu (asking first about unsaved changes), saved under a name
    // the user gives, deleted, or made the default of new items.
    void OnAddAlarm(wxCommandEvent& event);
    void OnAlarmMethodChanged(wxCommandEvent& event);
    void OnRemoveAttachment(wxCommandEvent& event);
    void OnAddAttachment(wxCommandEvent& event);
    void OnExceptionAdd(wxCommandEvent& event);
    void OnExceptionDelete(wxCommandEvent& event);
    void OnSaveTemplate(wxCommandEvent& event);
    void OnDeleteTemplate(wxCommandEvent& event);
    void OnSetTemplate(wxCommandEvent& event);
    void OnTemplate(wxCommandEvent& event);

    // Fills the location box from the history, the calendar box with the calendars of this
    // kind (preselecting one), the category box, and loads the images.
    void FillLocations();
    // ---- Completing fields (DialogComponentCompletion.cpp) --------------------------------
    // The summaries of the user's own items in the store (those of a calendar the user can
    // write, not marked read-only), newest first, each once (case ignored), at most 1000.
    static wxArrayString GetPreviousSummaries();
    // The summary field completes from them and the location box from its history.
    void InitializeCompletion();
    void OnLocationText(wxCommandEvent& event);
    void OnLocationKey(wxKeyEvent& event);
    void OnLocationIdle(wxIdleEvent& event);
    // Shows the item's own zone under the times (bShow) or hides it; a zone other than UTC
    // becomes the zone the item is edited in.
    void ShowItemZone(icaltimezone* zone, bool bShow);
    // Puts SUMMARY, LOCATION, DESCRIPTION, URL, the UID and the class into the fields.
    void ReadTexts(icalcomponent* pIcalComponent);
    // Whether one of the calendars (joined by ";") is a Google calendar.
    static bool IsGoogleChoice(const wxString& strCalendars);
    // The saves of the concrete editors: builds the item of the kind and stages it, then the
    // common end of the save; as a new item with a new UID.
    void SaveItem(icalcomponent_kind kind, wxCommandEvent& event);
    void SaveAsNewItem(wxCommandEvent& event);
    // A field the chosen calendars cannot hold is disabled with the reason as its tip; a text
    // field is emptied too, its text kept until a calendar that holds it is chosen again.
    static void Withdraw(wxWindow* pControl, bool bWithdrawn);
    void WithdrawText(wxTextEntry* pEntry, bool bWithdrawn);
    // The calendars of the list that the trigger window lets this kind of editor preselect.
    wxString FilterCalendars(const wxString& strCalendars);
    void FillCalendars();
    void LoadImages();
    // The first menu of the frame's menu bar, or null.
    wxMenu* GetFileMenu() const;
    // Whether a calendar is chosen, the item may be written and the dates are valid.
    bool CanSave() const;
    // Closes the frame for good: stores its place and destroys it.
    void CloseWindow();
    // The save reached no calendar: the editor stays open, changed, and says why.
    void SaveFailed(const wxString& strWhy);

    wxString m_DialogName;          // "EventDialog" or "TodoDialog": where the place is stored
    wxString m_TriggerWindowName;   // the desktop window the editor was opened from

    bool m_Todo = false;   // a task editor: the end is the due date
    wxString m_ID;         // the item's UID; empty until a new item is first built
    int m_HandlerCheckFlags = 2;   // what each chosen calendar must support
    icaltimezone* m_TimeZone = nullptr;   // the item's own zone, when it was read from one
    bool m_ItemInUTC = false;             // the item read has UTC times, and keeps them
    CStringMap m_CategoryTranslations;    // shown category name -> English name

    // The category pictures, shared by every category box (one set for the application).
    static std::map<wxString, wxBitmap> c_CategoryBitmaps;   // shown category name -> picture
    static wxBitmap c_DefaultCategoryBitmap;                 // the empty entry's and any other's
    static CItemCalendar* c_CalendarItem;                    // draws them; not owned
    wxFileName m_AttachmentFilename;      // the attached file; empty: none
    bool m_ReadOnlyCalendar = false;      // no calendar of the item can be written
    bool m_ReadOnlyComponent = false;     // the item itself is marked read-only
    bool m_DisableDescription = false;    // the description must not be edited
    bool m_Recurring = false;             // the item read has a recurrence rule
    bool m_DeleteEnabled = false;         // the item exists in the store
    bool m_IsSaving = false;              // the common end of a save runs
    bool m_BuildingToShow = false;        // BuildToShow runs: the build asks nothing
    bool m_SavedFromMenu = false;         // the last save came from Save or Save As New
    bool m_CustomAlarmSupport = true;     // the chosen calendars take custom alarm sounds
    int m_VisibleMonths = 0;              // recurrence page: bit i = monthly form i is offered
    int m_DisabledWeekday = -1;           // the reference date's weekday (0 Sunday)
    bool m_HadRule = false;               // the item read had an RRULE
    bool m_RuleKept = false;              // ... one the page cannot show: it stays as read
    wxString m_ReadRule;                  // the page's rule when the editor opened
    wxString m_ReadRuleLines;             // the item's RRULE and EXDATE lines then
    wxString m_ReadExceptionLines;
    wxDateTime m_ReadReference;           // the reference date-time then
    bool m_ReadIsDate = false;
    bool m_ExceptionsChanged = false;     // the user added or deleted exceptions
    wxString m_ReadTimesShown;            // TimesShown() when the item was read; empty: written anew
    wxString m_ReadTimeLines;             // its DTSTART, DTEND, DUE and DURATION lines then
    wxString m_CurrentTemplate;           // the template last applied: the name offered on saving
    CStringSet m_PendingCalendars;        // calendars whose write report is awaited
    CStringSet m_FailedCalendars;         // calendars that reported a failed write while awaited
    wxArrayString m_ItemCalendars;        // the item's calendars, in order, as read or last saved
    wxString m_ItemCalendarChoice;        // the calendar box's text then
    wxArrayString m_StagedCalendars;      // the writable calendars the last save staged the item for
    bool m_SaveFailed = false;            // the last save reached no calendar
    CDateArray m_ExceptionArray;          // exception dates (recurrence page)
    wxTimer m_AnimTimer;                  // the "Updating" animation

    wxPanel* m_CommonPanel = nullptr;       // the General page
    wxPanel* m_AdditionalPanel = nullptr;   // the Additional page
    wxPanel* m_RecurrencePanel = nullptr;   // the Recurrence page
    CBitmapPanel* m_ButtonPanel = nullptr;  // the column of page buttons

    wxTextCtrl* m_Summary = nullptr;
    wxComboBox* m_Location = nullptr;
    wxTextCtrl* m_Url = nullptr;
    wxTextCtrl* m_Description = nullptr;
    wxChoice* m_Sensitivity = nullptr;    // 0 no classification, 1 private, 2 public
    wxStaticText* m_CalendarLabel = nullptr;
    wxComboBox* m_CalendarCombo = nullptr;
    wxStaticText* m_CategoriesLabel = nullptr;
    wxBitmapComboBox* m_CategoriesCombo = nullptr;
    wxWindow* m_AttachmentAdd = nullptr;     // the link that names the attached file
    wxWindow* m_AttachmentLabel = nullptr;   // shown while the attachment field is in use
    wxWindow* m_AttachmentDelete = nullptr;
    wxDatePickerCtrl* m_ExceptionDate = nullptr;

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
    wxButton* m_OK = nullptr;
    wxButton* m_Delete = nullptr;
    wxStaticText* m_ProgressText = nullptr;

    // The recurrence page.
    wxCheckBox* m_Repeat = nullptr;
    wxSpinCtrl* m_RepeatNumber = nullptr;
    wxComboBox* m_RepeatChoice = nullptr;     // 0 daily, 1 weekly, 2 monthly, 3 yearly
    wxCheckBox* m_CheckWeekday[7] = {};       // 0 Sunday .. 6 Saturday
    wxRadioButton* m_RadioMonth[6] = {};
    wxRadioButton* m_RepeatForever = nullptr;
    wxRadioButton* m_RepeatNumOfTimes = nullptr;
    wxSpinCtrl* m_NumOfTimes = nullptr;
    wxRadioButton* m_RepeatUntil = nullptr;
    wxDatePickerCtrl* m_UntilDate = nullptr;
    wxButton* m_ExceptionAdd = nullptr;
    wxButton* m_ExceptionDelete = nullptr;
    wxListBox* m_ExceptionList = nullptr;

    wxBitmap m_SpeakerBitmap, m_SpeakerDisabledBitmap;
    wxBitmap m_AddAlarmBitmap, m_AddAlarmDisabledBitmap;
    wxBitmap m_LinkOpenBitmap, m_LinkClosedBitmap;
    wxBitmap m_RemoveBitmap;

    int m_Modified = 0;    // MODIFIED_ bits
    std::map<wxWindow*, wxString> m_KeptTexts;   // withdrawn fields' text (a choice: its index)
    CAlarmControlArray m_Alarms;   // the alarm rows (records owned; their controls belong to the window)
    CAutoCompleter m_LocationCompleter{false};   // the location box completes its whole text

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

    wxDECLARE_EVENT_TABLE();
};

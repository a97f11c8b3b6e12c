#pragma once
// CDialogEvent: the editor window of one event (a VEVENT). It adds to the editor base what is
// particular to events: the start and end as dates and times with the all-day box, the busy
// state, the event's own time zone shown under the times, the default duration of a new
// event, and the question that makes a new birthday or anniversary repeat every year. It reads
// DTSTART, DTEND, TRANSP and CLASS and writes DTSTART, DTEND and TRANSP; the base reads and
// writes the rest. GUI thread only.
#include "Application/Editors/DialogComponent.h"

class CDialogEvent : public CDialogComponent
{
public:
    // Opens the editor: for the stored event of pComponent (pEventDate being the occurrence
    // opened, or null), else for a new event on pEventDate (now when invalid); bAllDay means
    // the date's time of day is not to be used. strWindow names the desktop window it was
    // opened from. The window is placed but not shown.
    CDialogEvent(CalendarComponent* pComponent, const wxDateTime* pEventDate, bool bAllDay, const wxString& strWindow);
    ~CDialogEvent() override;

    // The number of event editors open now.
    static int GetInstanceCount() { return c_Instances; }

    void InitializeControls() override;
    // Fills the fields from a stored event / the dates of a new event.
    void InitializeFromEvent(CalendarComponent* pComponent, const wxDateTime* pDate);
    void InitializeFromDate(const wxDateTime& date, bool bAllDay);
    // Shows the two times in the time boxes, the all-day box unticked.
    void SetTimeControls(const wxDateTime& startDate, const wxDateTime& endDate);

    void UpdateControls() override;
    void OnSave(wxCommandEvent& event) override;
    void OnSaveAsNew(wxCommandEvent& event);
    void OnSaveToFile(wxCommandEvent& event);
    icalcomponent* CreateComponent(icalcomponent_kind kind, icaltimezone* timezone) override;
    // The all-day and busy boxes of a template, then the common fields.
    void SetFromTemplate(ComponentTemplate* pTemplate) override;
    ComponentTemplate* CreateTemplate(const wxString& strName) override;

private:
    void OnSaveMenu(wxCommandEvent& event) { OnSave(event); }
    // A new birthday or anniversary (by the first category of the built event) without a
    // repeat: asks whether it repeats every year, and on Yes sets the recurrence page so.
    void OfferYearlyRepeat(icalcomponent* pEvent);

    bool m_NewEvent = false;   // opened for a new event on a date; stays so after the first save
    static int c_Instances;

    wxDECLARE_EVENT_TABLE();
};

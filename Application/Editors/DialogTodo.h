#pragma once
// CDialogTodo: the editor window of one task (a VTODO). It adds to the editor base what is
// particular to tasks: an optional start and an optional due, each switched on by its own box,
// "Date only" in place of the all-day box, the status with the percentage done, the priority,
// the mark that shows the task in the calendar, and the parent of a sub-task. Alarms and
// recurrence need a due date. The written task is consistent: no COMPLETED date unless it is
// completed, a PERCENT-COMPLETE within 0 to 100. GUI thread only.
#include <libical/ical.h>
#include <wx/variant.h>

#include "Application/Editors/DialogComponent.h"
#include "Application/Settings/Config.h"   // eTodoListSorting

class CDialogTodo : public CDialogComponent
{
public:
    // Opens the editor for the stored task of pComponent, else for a new task pre-filled from
    // the group value pData of a task list sorted by `sorting` (may be null). strWindow names the
    // desktop window it was opened from; strParent is the UID of the parent of a new sub-task.
    // The window is placed but not shown.
    CDialogTodo(CalendarComponent* pComponent, eTodoListSorting sorting, const wxVariant* pData,
                const wxString& strWindow, const wxString& strParent);
    ~CDialogTodo() override;

    static int GetInstanceCount() { return c_Instances; }

    // The choices and their iCalendar values. Status index: 0 none, 1 needs action, 2 in
    // process, 3 completed, 4 cancelled. Priority index: 0 none, 1 low, 2 medium, 3 high.
    static int StatusIndex(icalproperty_status status);
    static icalproperty_status StatusOf(int index);
    static int PriorityIndex(int priority);
    static int PriorityOf(int index);
    // The leading whole number of the progress text held to 0..100; 0 when it has none.
    static int PercentOf(const wxString& strText);

    // A task list's group value handed on as text (a date as "%Y%m%dT%H%M%S", a status or
    // priority group as its number, a category, location or calendar as it is) in the type the
    // list's order gives it; null when the text does not read as one.
    static wxVariant GroupValueFromText(eTodoListSorting sorting, const wxString& strText);

    void InitializeControls() override;
    void InitializeFromData(eTodoListSorting sorting, const wxVariant* pData);
    void InitializeFromTodo(CalendarComponent* pComponent);

    // The task fields of a template: the start and due boxes, show in calendar, priority,
    // status, progress and "Date only"; the times of day only when a time was changed.
    void SetFromTemplate(ComponentTemplate* pTemplate) override;
    ComponentTemplate* CreateTemplate(const wxString& strName) override;

    void UpdateControls() override;
    void CreateNewAlarm(int time, int choise, eAlarmType method, wxString strFile, bool bNoSound) override;
    void OnSave(wxCommandEvent& event) override;
    void OnSaveAsNew(wxCommandEvent& event);
    void OnSaveToFile(wxCommandEvent& event);
    icalcomponent* CreateComponent(icalcomponent_kind kind, icaltimezone* timezone) override;

private:
    void OnSaveMenu(wxCommandEvent& event) { OnSave(event); }
    void OnDueChanged(wxCommandEvent& event);

    wxString m_strParentId;   // the parent task's UID (RELATED-TO); empty for a top-level task
    static int c_Instances;

    wxDECLARE_EVENT_TABLE();
};

#pragma once
// CDialogDayRange: asks for the first and the last day an export writes, for an exporter that
// cannot write recurring items and writes their single occurrences within those days instead.
// Both calendars start a year either side of today. GUI thread; modal, on the stack.

#include <wx/calctrl.h>
#include <wx/datetime.h>
#include <wx/dialog.h>

class CDialogDayRange : public wxDialog
{
public:
    CDialogDayRange(wxWindow* parent, int id, wxString title, wxPoint pos, wxSize size, int style);
    // Centred on the screen; 5100 for OK, 5101 for Cancel.
    int ShowModal() override;
    wxDateTime GetStartDate() const;
    wxDateTime GetEndDate() const;
    wxCalendarCtrl* GetStartCalendar() const { return m_StartDate; }
    wxCalendarCtrl* GetEndCalendar() const { return m_EndDate; }

private:
    wxCalendarCtrl* m_StartDate = nullptr;
    wxCalendarCtrl* m_EndDate = nullptr;
};

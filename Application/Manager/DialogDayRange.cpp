/*
 * Builds a modal question in the constructor: an explaining text, two calendars side by side, and
 * OK and Cancel. The calendars themselves hold the answer, and the getters read them directly, so
 * the caller asks after ShowModal has returned and while the dialog object still exists.
 */
#include "Application/Manager/DialogDayRange.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Application/Core/Clock.h"
#include "Application/Windows/WindowContext.h"

CDialogDayRange::CDialogDayRange(wxWindow* parent, int id, wxString title, wxPoint pos, wxSize size, int style)
    : wxDialog(parent, id, title, pos, size, style)
{
    // Replaces the title passed in by the caller, which therefore never stays on the window.
    SetTitle(CWindowContext::TitleOf(_("Select the day range")));
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY,
                                  _("This exporter is unable to save recurring events so they need to be converted "
                                    "to single instances. Please define the day range which will be saved to the "
                                    "file."));
    text->Wrap(500);
    column->Add(text, 0, wxALIGN_CENTER | wxALL, 5);

    // One reading of the clock serves both calendars, so their defaults count from the same
    // moment. wxDateSpan keeps to the days of the month: from 29 February, both calendars open on
    // 28 February.
    const wxDateTime today = CClock::Now();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("From:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_StartDate = new wxCalendarCtrl(this, wxID_ANY, today - wxDateSpan::Year(), wxDefaultPosition,
                                     wxDefaultSize, wxCAL_SHOW_HOLIDAYS);
    m_StartDate->SetMinSize(wxSize(220, 160));
    row->Add(m_StartDate, 0, wxALL, 5);
    row->Add(new wxStaticText(this, wxID_ANY, _("To:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_EndDate = new wxCalendarCtrl(this, wxID_ANY, today + wxDateSpan::Year(), wxDefaultPosition, wxDefaultSize,
                                   wxCAL_SHOW_HOLIDAYS);
    m_EndDate->SetMinSize(wxSize(220, 160));
    row->Add(m_EndDate, 0, wxALL, 5);
    column->Add(row, 0, wxALIGN_CENTER | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    column->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(column);
}

int CDialogDayRange::ShowModal()
{
    // Centring here, after the constructor has fitted the size, overrides the position given to
    // the constructor.
    CentreOnScreen(wxBOTH);
    return wxDialog::ShowModal();
}

wxDateTime CDialogDayRange::GetStartDate() const
{
    return m_StartDate->GetDate();
}

wxDateTime CDialogDayRange::GetEndDate() const
{
    return m_EndDate->GetDate();
}

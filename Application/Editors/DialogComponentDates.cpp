// The editor's date and time fields: the time lists, reading and showing times and dates, and
// the handlers that keep start, end and the linked duration consistent.
#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
constexpr int MINUTES_PER_DAY = 24 * 60;

// The time of day `minutes` after midnight as the list shows it. Formatted on a day without a
// daylight-saving change, so that every time of day exists.
wxString FormatMinutes(int minutes)
{
    const wxDateTime time(1, wxDateTime::Jan, 2001, static_cast<wxDateTime::wxDateTime_t>(minutes / 60),
                          static_cast<wxDateTime::wxDateTime_t>(minutes % 60));
    return CUtil::FormatTime(time);
}

// Sets the time of day by its fields, so that a day with a daylight-saving change still gets
// the time the list shows.
void SetMinutes(wxDateTime& time, int minutes)
{
    time.SetHour(static_cast<wxDateTime::wxDateTime_t>(minutes / 60));
    time.SetMinute(static_cast<wxDateTime::wxDateTime_t>(minutes % 60));
}
}

// Minutes between two entries of the time lists: the configured value, or 30 without settings. The
// clamp to 1..60 keeps the divisions by the span in the list code away from zero.
int CDialogComponent::GetTimeSpan()
{
    int span = 30;
    if (const CConfig* config = CAppContext::Get().GetConfig())
        span = config->TimeSpanInEditor;
    return std::clamp(span, 1, 60);
}

// Entry i of the list stands for i * span minutes after midnight; SetTimeToControl and
// GetTimeFromControl turn times into entries and back by this rule. A span of 30 gives 48 entries,
// 0:00 to 23:30.
void CDialogComponent::FillTimeList(wxComboBox* pTimeBox)
{
    if (pTimeBox == nullptr)
        return;
    const int span = GetTimeSpan();
    // A span that does not divide the day leaves a rest after the last entry: 1440 / 7 gives 205
    // entries, the last at 204 * 7 = 1428 minutes, 23:48.
    const int count = MINUTES_PER_DAY / span;
    wxArrayString entries;
    for (int i = 0; i < count; ++i)
        entries.Add(FormatMinutes(i * span));
    pTimeBox->Set(entries);

    const wxDateTime now = CClock::Now();
    const int nowSeconds = (now.GetHour() * 60 + now.GetMinute()) * 60 + now.GetSecond();
    // Preselects the first entry later than now. At exactly 10:30:00 with a span of 30 that is
    // 11:00, as the comparison is strict; at 23:45 nothing is later and the last entry stays.
    int selection = count - 1;
    for (int i = 0; i < count; ++i)
    {
        if (i * span * 60 > nowSeconds)
        {
            selection = i;
            break;
        }
    }
    pTimeBox->SetSelection(selection);
}

// Shows a time as a list entry where it falls on one, else as typed text. With a span of 30, 10:30
// is entry 630 / 30 = 21, while 10:40 leaves a rest of 10 and becomes text. An invalid time leaves
// the box unchanged.
void CDialogComponent::SetTimeToControl(wxComboBox* pTimeBox, const wxDateTime& time)
{
    if (pTimeBox == nullptr || !time.IsValid())
        return;
    const int span = GetTimeSpan();
    const int minutes = time.GetHour() * 60 + time.GetMinute();
    const wxString text = CUtil::FormatTime(time);
    const int count = static_cast<int>(pTimeBox->GetCount());
    // The second test matters for uneven spans: with 7, 23:55 is minute 1435, a multiple, but
    // entry 205 is one past the end.
    if (minutes % span == 0 && minutes / span < count)
    {
        int index = minutes / span;
        if (pTimeBox->GetString(static_cast<unsigned int>(index)) != text)
        {
            // The time format changed since the list was built: look for the entry by its text.
            for (int i = 0; i < count; ++i)
            {
                if (pTimeBox->GetString(static_cast<unsigned int>(i)).IsSameAs(text, false))
                {
                    index = i;
                    break;
                }
            }
        }
        pTimeBox->SetSelection(index);
        return;
    }
    // The selection is dropped before the text is set, so that GetTimeFromControl parses the text
    // and does not take a stale entry. ChangeValue sends no text event.
    pTimeBox->SetSelection(wxNOT_FOUND);
    pTimeBox->ChangeValue(text);
}

// Puts the box's time of day into a date the caller has already set; an invalid date stays
// untouched. The selected entry counts while the box still shows its text; once the user has typed
// over it, the text is parsed.
void CDialogComponent::GetTimeFromControl(wxComboBox* pTimeBox, wxDateTime& time)
{
    if (pTimeBox == nullptr || !time.IsValid())
        return;
    const int selection = pTimeBox->GetSelection();
    const wxString text = pTimeBox->GetValue();
    if (selection == wxNOT_FOUND || selection >= static_cast<int>(pTimeBox->GetCount()) ||
        text != pTimeBox->GetString(static_cast<unsigned int>(selection)))
    {
        CUtil::ParseTime(time, text);
        return;
    }
    // The time comes from the entry's position, not its text, so the format shown plays no part:
    // entry 21 at a span of 30 is 630 minutes, 10:30.
    SetMinutes(time, selection * GetTimeSpan());
}

wxDateTime CDialogComponent::GetDateValue(wxDatePickerCtrl* pPicker)
{
    if (pPicker == nullptr)
        return wxDateTime();
    return pPicker->GetValue();
}

void CDialogComponent::SetDateValue(wxDatePickerCtrl* pPicker, const wxDateTime& date)
{
    if (pPicker == nullptr || !date.IsValid())
        return;
    wxDateTime day = date;
    day.ResetTime();
    pPicker->SetValue(day);
}

bool CDialogComponent::IsAllDay() const
{
    return m_AllDayEvent != nullptr && m_AllDayEvent->GetValue();
}

// Start as the controls show it now: midnight for an all-day item or without a time box, and
// invalid without a date picker.
wxDateTime CDialogComponent::GetStart() const
{
    wxDateTime start = GetDateValue(m_StartDate);
    if (start.IsValid())
        start.ResetTime();
    if (!IsAllDay() && m_StartTime != nullptr)
        GetTimeFromControl(m_StartTime, start);
    return start;
}

// With bIncludeTimeAlways the end's time box is read for an all-day item too; otherwise such an
// end is midnight of its date.
wxDateTime CDialogComponent::GetEnd(bool bIncludeTimeAlways) const
{
    wxDateTime end = GetDateValue(m_EndDate);
    if (end.IsValid())
        end.ResetTime();
    if (!IsAllDay() || bIncludeTimeAlways)
        GetTimeFromControl(m_EndTime, end);
    return end;
}

// For an all-day item the time box keeps its time, so that it is still there when the all-day box
// is unticked.
void CDialogComponent::SetStart(const wxDateTime& start)
{
    SetDateValue(m_StartDate, start);
    if (!IsAllDay())
        SetTimeToControl(m_StartTime, start);
}

void CDialogComponent::SetEnd(const wxDateTime& end)
{
    SetDateValue(m_EndDate, end);
    if (!IsAllDay())
        SetTimeToControl(m_EndTime, end);
}

// m_StartDT and m_EndDT hold the times from before the change until they are read again from the
// controls below.
void CDialogComponent::OnStartDateChanged(wxDateEvent&)
{
    m_Modified |= MODIFIED_FIELDS;
    if (m_DatesLinked && m_StartDT.IsValid() && m_EndDT.IsValid())
    {
        const wxTimeSpan duration = m_EndDT - m_StartDT;
        wxDateTime start = GetDateValue(m_StartDate);
        if (start.IsValid())
        {
            start.ResetTime();
            SetDateValue(m_EndDate, start + duration);
        }
    }
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);
    // A task's series is reckoned from its due date, an event's from its start date, so the
    // recurrence page gets a different date for each.
    InitializeRecurrence(GetDateValue(m_Todo ? m_EndDate : m_StartDate), false);
    UpdateControls();
}

// While the dates are linked, an end moved before the start pulls the start to the same moment. An
// event's recurrence page follows only when its start moved; a task's follows its end date.
void CDialogComponent::OnEndDateChanged(wxDateEvent&)
{
    m_Modified |= MODIFIED_END;
    m_EndDT = GetEnd(false);
    if (m_DatesLinked && m_EndDT.IsValid() && m_StartDT.IsValid() && m_EndDT < m_StartDT)
    {
        m_StartDT = m_EndDT;
        SetStart(m_StartDT);
        if (!m_Todo)
            InitializeRecurrence(GetDateValue(m_StartDate), false);
    }
    if (m_Todo)
        InitializeRecurrence(GetDateValue(m_EndDate), false);
    UpdateControls();
}

// Linked dates keep their duration: 10:00 to 11:00 with the start set to 14:00 ends at 15:00, and
// with 23:30 at 0:30 the next day, since SetEnd moves the date too.
void CDialogComponent::OnStartTimeChanged(wxCommandEvent&)
{
    m_Modified |= MODIFIED_TIME;
    const bool known = m_StartDT.IsValid() && m_EndDT.IsValid();
    // The duration has to be taken before m_StartDT is overwritten, or the old length would be
    // lost.
    const wxTimeSpan duration = known ? m_EndDT - m_StartDT : wxTimeSpan();
    m_StartDT = GetStart();
    if (m_DatesLinked && known && m_StartDT.IsValid())
    {
        m_EndDT = m_StartDT + duration;
        SetEnd(m_EndDT);
    }
    UpdateControls();
}

// An end before the start pulls a linked start along: 9:00 to 10:00 with the end set to 8:00
// becomes 8:00 to 8:00.
void CDialogComponent::OnEndTimeChanged(wxCommandEvent&)
{
    m_Modified |= MODIFIED_TIME | MODIFIED_END;
    m_EndDT = GetEnd(false);
    if (m_DatesLinked && m_EndDT.IsValid() && m_StartDT.IsValid() && m_EndDT < m_StartDT)
    {
        m_StartDT = m_EndDT;
        SetStart(m_StartDT);
    }
    UpdateControls();
}

// Linking again puts the pair in order; here the end gives way to the start, unlike in the
// handlers of the end fields.
void CDialogComponent::OnLinkDates(wxCommandEvent&)
{
    m_Modified |= MODIFIED_FIELDS;
    m_DatesLinked = !m_DatesLinked;
    if (m_DatesLinked && m_EndDT.IsValid() && m_StartDT.IsValid() && m_EndDT < m_StartDT)
    {
        m_EndDT = m_StartDT;
        SetEnd(m_StartDT);
    }
    UpdateControls();
}

// GetStart and GetEnd depend on the all-day box, so both moments are read again: midnight once it
// is ticked, the time boxes' values once it is not.
void CDialogComponent::OnAllDay(wxCommandEvent&)
{
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);
    UpdateControls();
    // The time boxes come and go with the all-day box.
    if (GetHandle() != nullptr)
        Layout();
}

// Leaving the box takes over a time that was typed and not chosen. The event passed on is an empty
// one because OnStartTimeChanged ignores its argument; Skip lets the control do its own focus
// handling.
void CDialogComponent::OnKillFocusStartTime(wxFocusEvent& event)
{
    wxCommandEvent changed;
    OnStartTimeChanged(changed);
    event.Skip();
}

void CDialogComponent::OnKillFocusEndTime(wxFocusEvent& event)
{
    wxCommandEvent changed;
    OnEndTimeChanged(changed);
    event.Skip();
}

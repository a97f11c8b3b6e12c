// The event editor: opening for a stored event or a new one on a date, the event's own fields,
// and its saves.
#include "Application/Editors/DialogEvent.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/ComponentTemplate.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

// Fills an editor window for one calendar event and turns its controls back into an iCalendar
// component when saving. The constructor takes its values from a stored component or from a date,
// then sets up recurrence, the enabled state of the fields, the title and the position.
// CreateComponent() goes the other way, reading the controls and writing times, recurrence and
// busy state onto the component the base class returns. All-day ends are inclusive in the controls
// but exclusive in the component, so loading and saving shift them by a day in opposite
// directions.
int CDialogEvent::c_Instances = 0;

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogEvent, CDialogComponent)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE, CDialogEvent::OnSaveMenu)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE_AS_NEW, CDialogEvent::OnSaveAsNew)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE_TO_FILE, CDialogEvent::OnSaveToFile)
wxEND_EVENT_TABLE()
// clang-format on

CDialogEvent::CDialogEvent(CalendarComponent* pComponent, const wxDateTime* pEventDate, bool bAllDay,
                           const wxString& strWindow)
    : CDialogComponent(strWindow)
{
    if (pEventDate)
        CLog::DateTime(16, "Event dialog opened on date", *pEventDate, false);
    const wxStopWatch watch;
    m_DialogName = "EventDialog";
    m_NewEvent = false;
    m_Todo = false;
    m_HandlerCheckFlags = SUPPORT_WRITE | SUPPORT_EVENTS;
    // Set to null before InitializeControls(), and every later use tests it, so a layout without
    // this box still works.
    m_Busy = nullptr;

    // If the resource cannot be loaded, an empty frame is created instead, so the window calls
    // below still have a real window to act on.
    if (!CLayoutResources::With("editors")->LoadFrame(this, nullptr, "Editor"))
    {
        CLog::Warning("The editor's frame is missing from the layout resources.");
        (void)Create(nullptr, wxID_ANY, wxString());
    }
    SetName(m_DialogName);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetExtraStyle(0);
    SetWindowStyle(wxDEFAULT_FRAME_STYLE);
    InitializeControls();

    // A stored component wins over a date, which is then only passed along with it. With neither,
    // the fields stay unfilled, a message is logged and the window is still built.
    if (pComponent && pComponent->component)
        InitializeFromEvent(pComponent, pEventDate);
    else if (pEventDate)
    {
        if (m_TimeZoneLabel)
            m_TimeZoneLabel->Hide();
        if (m_TimeZoneValue)
            m_TimeZoneValue->Hide();
        // An invalid date still opens a new event, at the current time.
        const wxDateTime date = pEventDate->IsValid() ? *pEventDate : CClock::Now();
        // The template goes first because InitializeFromDate() may untick the all-day box and set
        // times, and these have to win for the date that was asked for.
        SetDefaultTemplate();
        InitializeFromDate(date, bAllDay);
        m_NewEvent = true;
    }
    else
        CLog::Message("Unable to open the event dialog because neither a date or the event was specified.");

    // Reads the start date back from its control, so it has to come after the branches above have
    // filled it.
    InitializeRecurrence(GetDateValue(m_StartDate), true);
    UpdateControls();
    const wxDateTime shown = GetDateValue(m_StartDate);
    SetTitle(CWindowContext::TitleOf(_("Event") +
                                      (shown.IsValid() ? " .:. " + CUtil::FormatDate(shown, false) : wxString())));
    CUtil::PlaceDialog(this, "Dialog", m_DialogName, c_Instances, wxSize(600, 500), false);
    FitToFields();
    // Cleared once everything is filled, so that only later changes count as edits;
    // CreateTemplate() tests MODIFIED_TIME in it.
    m_Modified = 0;
    // Raised after PlaceDialog(), which therefore gets the number of editors already open: 0 for
    // the first one.
    ++c_Instances;
    CLog::DebugArgs("Opening event dialog took %i ms", static_cast<int>(watch.Time()));
}

CDialogEvent::~CDialogEvent()
{
    --c_Instances;
}

void CDialogEvent::InitializeControls()
{
    CDialogComponent::InitializeControls();
    Layout();
}

// Marks the event as timed and sets only the times of day; callers set the two date controls
// themselves.
void CDialogEvent::SetTimeControls(const wxDateTime& startDate, const wxDateTime& endDate)
{
    CLog::DateTime(16, "Start date for the event", startDate, false);
    CLog::DateTime(16, "End date for the event", endDate, false);
    if (m_AllDayEvent)
        m_AllDayEvent->SetValue(false);
    SetTimeToControl(m_StartTime, startDate);
    SetTimeToControl(m_EndTime, endDate);
}

void CDialogEvent::InitializeFromEvent(CalendarComponent* pComponent, const wxDateTime* pDate)
{
    icalcomponent* event = pComponent->component;
    icaltimezone* zone = CTimeConverter::CheckForTimeZone(event);
    icaltimezone* calendarZone = CTimeConverter::FindTimeZone(pComponent);
    const char* zoneId = zone ? icaltimezone_get_tzid(zone) : nullptr;
    const char* calendarId = calendarZone ? icaltimezone_get_tzid(calendarZone) : nullptr;
    // The zone is flagged as differing only when both ids exist, they are unequal and the event's
    // zone is not UTC. The null tests must stay ahead of strcmp().
    ShowItemZone(zone, zoneId && calendarId && strcmp(zoneId, calendarId) != 0 && !CUtil::IsUTC(zone));

    wxDateTime start, end;
    bool allDay = false;
    // Read in the event's own zone unless that is UTC, else in the zone of its calendars.
    icaltimezone* readZone = zone && !CUtil::IsUTC(zone) ? zone : calendarZone;
    (void)CTimeConverter::GetStartAndEndTimes(event, readZone, start, end, allDay);

    ReadTexts(event);

    // An end the editor shows otherwise than stored (none, or not after the start) is written
    // anew even when the user leaves the times alone.
    const bool endAsStored =
        end.IsValid() && (allDay ? end > start && (CUtil::HasProperty(event, ICAL_DTEND_PROPERTY) ||
                                                   CUtil::HasProperty(event, ICAL_DURATION_PROPERTY))
                                 : end >= start);
    // Comes after endAsStored is worked out, because it overwrites the end that test looks at. An
    // all-day event on 3 May without an end gets 4 May, the exclusive end of one day; a timed one
    // ends when it starts.
    if (!end.IsValid() || end < start)
        end = allDay ? start + wxDateSpan::Day() : start;
    if (m_Busy)
    {
        // An event without a TRANSP property counts as busy, which is the format's default, so the
        // box starts ticked and only a transparent value clears it.
        m_Busy->SetValue(true);
        if (icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY))
        {
            const icalproperty_transp value = icalproperty_get_transp(transp);
            if (value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT)
                m_Busy->SetValue(false);
        }
    }
    if (!allDay)
        SetTimeControls(start, end);
    else
    {
        if (m_AllDayEvent)
            m_AllDayEvent->SetValue(true);
        if (m_StartTime && m_StartTime->GetCount() > 0)
            m_StartTime->SetSelection(0);
        if (m_EndTime && m_EndTime->GetCount() > 0)
            m_EndTime->SetSelection(0);
        // The stored end of an all-day event is the day after its last day: 3 May to 5 May is
        // shown as 3 May to 4 May. If the stored end equals the start, the subtraction lands
        // before the start and is pulled back to it.
        end -= wxDateSpan::Day();
        if (end < start)
            end = start;
    }
    SetDateValue(m_StartDate, start);
    SetDateValue(m_EndDate, end);
    InitializeFromComponent(pComponent, pDate);
    if (!endAsStored)
        m_ReadTimesShown.clear();
    // Uses GetStart(), so the date and time controls must already hold the event's start.
    ParseRecurrence(pComponent, GetStart(), allDay,
                    icaltime_is_utc(CTimeConverter::GetComponentTime(event, ICAL_DTSTART_PROPERTY)) != 0);
    // Taken from the controls and not from the local values, so both match what the user sees.
    // UpdateControls() compares them.
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);
}

void CDialogEvent::InitializeFromDate(const wxDateTime& date, bool bAllDay)
{
    // An invalid date leaves the controls as they are. For an all-day request the times of day are
    // not touched.
    if (date.IsValid())
    {
        SetDateValue(m_StartDate, date);
        SetDateValue(m_EndDate, date);
        if (!bAllDay)
            SetTimeControls(date, date);
    }
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);
    // Equal start and end mean the event has no length yet, so the configured default duration is
    // added. A missing configuration or a negative setting counts as 0 minutes.
    if (m_StartDT.IsValid() && m_StartDT == m_EndDT)
    {
        const CConfig* config = CAppContext::Get().GetConfig();
        const int minutes = std::max(0, config ? config->DefaultEventDuration.GetValue() : 0);
        const wxDateTime end = GetEnd(true) + wxTimeSpan::Minutes(minutes);
        // The longer end is taken only if it falls on the same day number as the date. With 30
        // minutes, 14:00 gives 14:30, but 23:45 would give 00:15 on the next day, so the end stays
        // at 23:45.
        if (end.GetDay() == date.GetDay())
        {
            SetTimeToControl(m_EndTime, end);
            SetDateValue(m_EndDate, end);
            m_EndDT = end;
        }
    }
}

void CDialogEvent::UpdateControls()
{
    // All bits set stands for "no calendar handler found". The SUPPORT_NO_ bits are set in that
    // value too, so they may only be tested together with the restricted flag below.
    int flags = ~0;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (CCalendarHandler* handler = store ? store->FindHandler(GetSelectedCalendars()) : nullptr)
        flags = CUtil::GetHandlerFlags(handler, false);
    const bool restricted = flags != ~0;   // a known calendar limits the fields
    if (m_AllDayEvent)
    {
        const bool allDay = m_AllDayEvent->IsChecked();
        if (m_StartTime)
        {
            m_StartTime->Enable(!allDay && !(restricted && (flags & SUPPORT_NO_START)));
            m_StartTime->Show(!allDay);
        }
        if (m_EndTime)
        {
            m_EndTime->Enable(!allDay);
            m_EndTime->Show(!allDay);
        }
    }
    CDialogComponent::UpdateControls();
    // Only warns; equal start and end are accepted, and nothing here changes the times.
    if (m_EndDT.IsValid() && m_StartDT.IsValid() && m_EndDT < m_StartDT)
        ShowInfoText(_("The end time cannot be earlier than the start time."), false, false);
    if (m_Busy)
        m_Busy->Enable(!(restricted && (flags & SUPPORT_NO_BUSY)));
}

icalcomponent* CDialogEvent::CreateComponent(icalcomponent_kind kind, icaltimezone* timezone)
{
    icalcomponent* event = CDialogComponent::CreateComponent(kind, timezone);
    wxDateTime start = GetStart();
    wxDateTime end = GetEnd(false);
    const bool allDay = m_AllDayEvent && m_AllDayEvent->IsChecked();
    // Turns the inclusive end shown into the exclusive one that is stored: 3 May to 4 May is
    // written with an end of 5 May.
    if (allDay)
        end += wxDateSpan::Day();
    CLog::DateTime(16, "Event start:", start, false);
    // Asked before CreateRecurrence(), so the repeat controls a "yes" sets are in place by then.
    // The m_Repeat test also protects OfferYearlyRepeat(), which uses that pointer unchecked. No
    // question appears while m_BuildingToShow is set.
    if (m_NewEvent && m_Repeat && !m_Repeat->IsChecked() && !m_BuildingToShow)
        OfferYearlyRepeat(event);
    const eTimeForm form = GetTimeForm(event, start, allDay, timezone);
    if (form != TIMES_KEPT)
    {
        // The end is written as DTEND (or left out when it is the start): a DURATION beside it
        // would be a second end, which the format does not allow.
        CUtil::RemoveProperty(event, ICAL_DURATION_PROPERTY);
        SetTimeProperty(event, ICAL_DTSTART_PROPERTY, start, allDay, timezone, form == TIMES_UTC);
        // An end equal to or before the start is not written, and an old DTEND is removed so that
        // it cannot outlive the new start.
        if (start < end)
            SetTimeProperty(event, ICAL_DTEND_PROPERTY, end, allDay, timezone, form == TIMES_UTC);
        else
            CUtil::RemoveProperty(event, ICAL_DTEND_PROPERTY);
    }
    CreateRecurrence(event, start, allDay, timezone, m_ItemInUTC && form != TIMES_ZONE);
    if (m_Busy)
    {
        icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
        // The property is added only when absent, so saving again updates the existing one and
        // does not create a second.
        if (transp == nullptr)
        {
            transp = icalproperty_new_transp(ICAL_TRANSP_OPAQUE);
            icalcomponent_add_property(event, transp);
        }
        icalproperty_set_transp(transp, m_Busy->IsChecked() ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT);
    }
    CUtil::DumpEvent(event);
    return event;
}

void CDialogEvent::SetFromTemplate(ComponentTemplate* pTemplate)
{
    if (pTemplate == nullptr)
        return;
    if (m_AllDayEvent)
        m_AllDayEvent->SetValue(pTemplate->allday);
    if (m_Busy)
        m_Busy->SetValue(pTemplate->busy);
    CDialogComponent::SetFromTemplate(pTemplate);
}

ComponentTemplate* CDialogEvent::CreateTemplate(const wxString& strName)
{
    ComponentTemplate* pTemplate = CDialogComponent::CreateTemplate(strName);
    pTemplate->allday = m_AllDayEvent && m_AllDayEvent->IsChecked();
    pTemplate->busy = m_Busy && m_Busy->IsChecked();
    // These fields get fixed values whatever the controls show; only the all-day flag, the busy
    // flag and the times below are read here.
    pTemplate->startDefined = true;
    pTemplate->dueDefined = false;
    pTemplate->showInCalendar = true;
    pTemplate->priority = 0;
    pTemplate->status = 0;
    pTemplate->progress = 0;
    // Times of day only when the user set them; otherwise a new event keeps its own.
    if ((m_Modified & MODIFIED_TIME) && !pTemplate->allday)
    {
        for (const auto& [box, minutes] : {std::make_pair(m_StartTime, &pTemplate->startTime),
                                           std::make_pair(m_EndTime, &pTemplate->endTime)})
        {
            if (box == nullptr)
                continue;
            // The current time only supplies a valid date to carry the control's time. Hour and
            // minute are all that is kept, as minutes since midnight: 14:30 becomes 870.
            wxDateTime time = CClock::Now();
            GetTimeFromControl(box, time);
            *minutes = time.GetHour() * 60 + time.GetMinute();
        }
    }
    return pTemplate;
}

void CDialogEvent::OfferYearlyRepeat(icalcomponent* pEvent)
{
    // The editor writes one CATEGORIES property per category: the first one names the kind.
    wxString categories;
    if (!CUtil::GetProperty(pEvent, ICAL_CATEGORIES_PROPERTY, categories))
        return;
    bool yearly = false;
    // Accepts the English name as well as its translation, and matches anywhere in the text, so a
    // category "Birthday party" also counts.
    for (const wxString& kind : {wxString("Birthday"), wxString("Anniversary")})
        yearly = yearly || categories.Contains(kind) || categories.Contains(wxGetTranslation(kind));
    if (!yearly)
        return;
    const int answer = CDialogMessage::Question(
        this, "Toskavelin",
        _("You have created a birthday or anniversary but didn't define any recurrence.\nDo you want to make the "
          "event repeat every year?"),
        false);
    // Any other answer leaves the repeat controls as they were, and the event is saved without
    // recurrence.
    if (answer != MESSAGE_BUTTON_YES)
        return;
    m_Repeat->SetValue(true);
    if (m_RepeatNumber)
        m_RepeatNumber->SetValue(1);
    // The index relies on the order of the entries in the choice, and the count test skips a list
    // too short to have it. Together with the number 1 above, it stands for "every year".
    if (m_RepeatChoice && m_RepeatChoice->GetCount() > 3)
        m_RepeatChoice->SetSelection(3);
    if (m_RepeatForever)
        m_RepeatForever->SetValue(true);
}

void CDialogEvent::OnSave(wxCommandEvent& event)
{
    SaveItem(ICAL_VEVENT_COMPONENT, event);
}

void CDialogEvent::OnSaveAsNew(wxCommandEvent& event)
{
    SaveAsNewItem(event);
}

void CDialogEvent::OnSaveToFile(wxCommandEvent&)
{
    // Builds the component through the same path as the editor's own controls, so a new birthday
    // may bring up the yearly question here too.
    SaveToFile(CreateComponent(ICAL_VEVENT_COMPONENT, FindCalendarTimezone()));
}

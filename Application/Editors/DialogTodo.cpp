// The task editor: opening for a stored task or a new one from a task list's group, the task's
// own fields (start and due, status, progress, priority, show in calendar, parent), and its
// saves.
#include "Application/Editors/DialogTodo.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/variant.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/ComponentTemplate.h"
#include "Application/Windows/WindowContext.h"

// Goes up as the last step of the constructor and down in the destructor, so PlaceDialog gets the
// number of task editors that were open before this one: 0 for the first.
int CDialogTodo::c_Instances = 0;

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogTodo, CDialogComponent)
    EVT_CHECKBOX(10071, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(11071, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(1042, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(2042, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(1043, CDialogTodo::UpdateControlsHandler)
    EVT_CHECKBOX(2043, CDialogTodo::UpdateControlsHandler)
    EVT_COMBOBOX(1045, CDialogTodo::UpdateControlsHandler)
    EVT_COMBOBOX(2045, CDialogTodo::UpdateControlsHandler)
    EVT_COMBOBOX(1046, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(2046, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(1048, CDialogTodo::OnFieldChanged)
    EVT_COMBOBOX(2048, CDialogTodo::OnFieldChanged)
    EVT_TEXT(1004, CDialogTodo::OnFieldChanged)
    EVT_TEXT(2004, CDialogTodo::OnFieldChanged)
    EVT_TEXT(1006, CDialogTodo::OnDueChanged)
    EVT_TEXT(2006, CDialogTodo::OnDueChanged)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE, CDialogTodo::OnSaveMenu)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE_AS_NEW, CDialogTodo::OnSaveAsNew)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE_TO_FILE, CDialogTodo::OnSaveToFile)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// A box that the layout does not provide counts as unticked, so callers need no null check of
// their own.
bool Ticked(const wxCheckBox* box)
{
    return box != nullptr && box->IsChecked();
}

// An index outside the list, including the -1 of an empty selection, leaves the current choice as
// it is.
void Select(wxComboBox* box, int index)
{
    if (box != nullptr && index >= 0 && index < static_cast<int>(box->GetCount()))
        box->SetSelection(index);
}

}   // namespace

// The inverse of StatusOf for the four task statuses; a status that belongs to other kinds of
// items falls to 0, none.
int CDialogTodo::StatusIndex(icalproperty_status status)
{
    switch (status)
    {
    case ICAL_STATUS_NEEDSACTION:
        return 1;
    case ICAL_STATUS_INPROCESS:
        return 2;
    case ICAL_STATUS_COMPLETED:
        return 3;
    case ICAL_STATUS_CANCELLED:
        return 4;
    default:
        return 0;
    }
}

icalproperty_status CDialogTodo::StatusOf(int index)
{
    switch (index)
    {
    case 1:
        return ICAL_STATUS_NEEDSACTION;
    case 2:
        return ICAL_STATUS_INPROCESS;
    case 3:
        return ICAL_STATUS_COMPLETED;
    case 4:
        return ICAL_STATUS_CANCELLED;
    default:
        return ICAL_STATUS_NONE;
    }
}

// iCalendar counts priority downwards, 1 being the most urgent and 9 the least. So 1 to 4 become 3
// (high), 5 becomes 2 (medium) and 6 to 9 become 1 (low).
int CDialogTodo::PriorityIndex(int priority)
{
    if (priority == 0)
        return 0;
    if (priority < 5)
        return 3;
    return priority == 5 ? 2 : 1;
}

// Writes one fixed number for each choice, each of which PriorityIndex maps back to the same
// choice: low 9, medium 5, high 1, none 0.
int CDialogTodo::PriorityOf(int index)
{
    switch (index)
    {
    case 1:
        return 9;
    case 2:
        return 5;
    case 3:
        return 1;
    default:
        return 0;
    }
}

// Reads both forms the progress box is filled with, "45 %" from a stored task and "45" from a
// template. A text such as "-5" gives 0 because a minus sign is not a digit.
int CDialogTodo::PercentOf(const wxString& strText)
{
    const wxString text = wxString(strText).Trim(false);
    size_t digits = 0;
    // Stopping at four digits keeps the number far below the limit of a long, while anything above
    // 100 is still recognised: "12345" is read as 1234 and held to 100.
    while (digits < text.length() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    long value = 0;
    if (digits == 0 || !text.Left(digits).ToLong(&value))
        return 0;
    return static_cast<int>(std::clamp(value, 0L, 100L));
}

// The type of the result matters as much as its value: InitializeFromData looks at the variant's
// type name and ignores a value whose type does not fit the sorting.
wxVariant CDialogTodo::GroupValueFromText(eTodoListSorting sorting, const wxString& strText)
{
    switch (sorting)
    {
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    case TODOLIST_SORT_LAST:
    {
        wxDateTime date;
        wxString::const_iterator end;
        // The end check refuses text with something left over after the seconds, which ParseFormat
        // alone would accept.
        if (date.ParseFormat(strText, "%Y%m%dT%H%M%S", &end) && end == strText.end())
            return wxVariant(date);
        return wxVariant();
    }
    case TODOLIST_SORT_BY_STATUS:
    case TODOLIST_SORT_BY_PRIORITY:
    {
        long number = 0;
        return strText.ToLong(&number) ? wxVariant(number) : wxVariant();
    }
    default:
        return strText.empty() ? wxVariant() : wxVariant(strText);
    }
}

// The order of the steps matters: the controls are set up first, then filled from the task or the
// group, then the recurrence is set from the due date, and only then does UpdateControls enable
// and hide fields by what they hold.
CDialogTodo::CDialogTodo(CalendarComponent* pComponent, eTodoListSorting sorting, const wxVariant* pData,
                         const wxString& strWindow, const wxString& strParent)
    : CDialogComponent(strWindow), m_strParentId(strParent)
{
    m_DialogName = "TodoDialog";
    m_Todo = true;
    m_HandlerCheckFlags = SUPPORT_WRITE | SUPPORT_TASKS;
    // If the frame cannot be loaded, a bare window is created instead, so that the calls below
    // still have a real window to work on. The fields may then be null, which is why they are
    // tested before use.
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

    // A CalendarComponent without an icalcomponent inside is handled like no task at all and opens
    // a new one.
    if (pComponent && pComponent->component)
        InitializeFromTodo(pComponent);
    else
    {
        if (m_TimeZoneLabel)
            m_TimeZoneLabel->Hide();
        if (m_TimeZoneValue)
            m_TimeZoneValue->Hide();
        // The default template comes before the group value, so that the group the task was opened
        // from wins where both set the same field.
        SetDefaultTemplate();
        InitializeFromData(sorting, pData);
    }
    // A task's rule counts from its due date, so the recurrence page starts from m_EndDate and not
    // from the start.
    InitializeRecurrence(GetDateValue(m_EndDate), true);
    UpdateControls();
    const wxDateTime shown = GetDateValue(m_StartDate);
    SetTitle(CWindowContext::TitleOf(_("Task") +
                                      (shown.IsValid() ? " .:. " + CUtil::FormatDate(shown, false) : wxString())));
    CUtil::PlaceDialog(this, "Dialog", m_DialogName, c_Instances, wxSize(600, 500), false);
    FitToFields();
    // Filling the fields can trigger the change handlers, such as OnDueChanged, so the marks are
    // cleared only after all filling is done. Otherwise an untouched task would count as edited.
    m_Modified = 0;
    ++c_Instances;
}

CDialogTodo::~CDialogTodo()
{
    --c_Instances;
}

void CDialogTodo::InitializeControls()
{
    CDialogComponent::InitializeControls();
    if (m_AllDayEvent)
        m_AllDayEvent->SetLabel(_("Date only"));
    Select(m_Status, 0);
    Select(m_Progress, 0);
    Select(m_Priority, 0);
    // The caption two places before the due date picker names it.
    if (m_EndDate && m_EndDate->GetParent())
    {
        const wxWindowList& children = m_EndDate->GetParent()->GetChildren();
        // The caption is found by position alone, so reordering the controls in the layout breaks
        // this. IndexOf gives -1 for a picker that is not found, which the test for 2 also
        // catches, and the cast skips a neighbour that is not a static text.
        const int at = children.IndexOf(m_EndDate);
        if (at >= 2)
            if (auto* caption = dynamic_cast<wxStaticText*>(children[at - 2]))
                caption->SetLabel(_("Due time:"));
    }
    Layout();
}

// Both dates begin at the present moment, and the group value then replaces what it concerns. A
// value of the wrong type, or an invalid date, leaves the new task with its defaults.
void CDialogTodo::InitializeFromData(eTodoListSorting sorting, const wxVariant* pData)
{
    const wxDateTime now = CClock::Now();
    SetDateValue(m_StartDate, now);
    SetDateValue(m_EndDate, now);
    if (pData != nullptr)
    {
        const wxString type = pData->GetType();
        switch (sorting)
        {
        case TODOLIST_SORT_BY_CATEGORY:
            if (type == "string")
                SetSelectedCategories(pData->GetString());
            break;
        case TODOLIST_SORT_BY_DUE_DATE:
        case TODOLIST_SORT_BY_START_DATE:
            if (type == "datetime" && pData->GetDateTime().IsValid())
            {
                // The two date orders share this code, with due choosing which set of controls is
                // filled. The box is ticked as well, because a date whose box is unticked is not
                // saved, and UpdateControls then enables the fields that depend on it.
                const bool due = sorting == TODOLIST_SORT_BY_DUE_DATE;
                const wxDateTime value = pData->GetDateTime();
                if (wxComboBox* time = due ? m_EndTime : m_StartTime)
                    time->SetValue(CUtil::FormatTime(value));
                SetDateValue(due ? m_EndDate : m_StartDate, value);
                if (wxCheckBox* check = due ? m_DueCheck : m_StartCheck)
                    check->SetValue(true);
                UpdateControls();
            }
            break;
        case TODOLIST_SORT_BY_STATUS:
            // The list's status groups are 0 needs action, 1 in process, 2 completed and 3
            // cancelled: the new task starts in the status of its group.
            if (type == "long")
            {
                const long value = pData->GetLong();
                // Shifted by one because index 0 of the box means no status: group 2, completed,
                // selects index 3. A number outside 0 to 3 selects none.
                Select(m_Status, value >= 0 && value <= 3 ? static_cast<int>(value) + 1 : 0);
            }
            break;
        case TODOLIST_SORT_BY_PRIORITY:
            if (type == "long")
            {
                const long value = pData->GetLong();
                // The groups run from high to low and the box from low to high, so group 0 selects
                // 3, 1 selects 2 and 2 selects 1. Any other number selects none.
                Select(m_Priority, value == 0 ? 3 : value == 1 ? 2 : value == 2 ? 1 : 0);
            }
            break;
        case TODOLIST_SORT_BY_LOCATION:
            if (type == "string" && m_Location)
                m_Location->SetValue(pData->GetString());
            break;
        case TODOLIST_SORT_BY_CALENDAR:
            if (type == "string" && m_CalendarCombo)
                m_CalendarCombo->SetValue(pData->GetString());
            break;
        case TODOLIST_SORT_LAST:
            if (type == "datetime" && pData->GetDateTime().IsValid())
            {
                // Only the dates are filled in; unlike in the due and start orders, neither box is
                // ticked here.
                SetDateValue(m_StartDate, pData->GetDateTime());
                SetDateValue(m_EndDate, pData->GetDateTime());
            }
            break;
        default:
            break;
        }
    }
    // UpdateControls compares these two values for its warning about a due time before the start,
    // so they are taken again once the fields are final.
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);
}

// Fills the fields of a stored task. The times come first, since the recurrence is parsed from the
// due date that the fields then hold.
void CDialogTodo::InitializeFromTodo(CalendarComponent* pComponent)
{
    icalcomponent* task = pComponent->component;
    icaltimezone* zone = CTimeConverter::CheckForTimeZone(task);
    icaltimezone* calendarZone = CTimeConverter::FindTimeZone(pComponent);
    // The task's own zone is shown only when it tells the user something: not when it is the
    // calendar's zone, and not for UTC.
    ShowItemZone(zone, zone && zone != calendarZone && !CUtil::IsUTC(zone));
    // The times are read in the task's own zone when it has one other than UTC, else in the
    // calendar's zone.
    wxDateTime start, due;
    bool dateOnly = false;
    (void)CTimeConverter::GetStartAndEndTimes(task, zone && !CUtil::IsUTC(zone) ? zone : calendarZone, start, due,
                                              dateOnly);

    Select(m_Status, StatusIndex(CCalendarManager::GetComponentStatus(pComponent)));
    int value = 0;
    if (m_Progress && CUtil::GetProperty(task, ICAL_PERCENTCOMPLETE_PROPERTY, value))
        m_Progress->SetValue(wxString::Format("%i %%", value));
    if (m_Priority && CUtil::GetProperty(task, ICAL_PRIORITY_PROPERTY, value))
        Select(m_Priority, PriorityIndex(value));

    ReadTexts(task);

    // Fills one side, start or due. An invalid value returns early and leaves its box unticked,
    // which is how a task without that date appears. A date-only value selects the first entry of
    // the time box in place of a time.
    const auto show = [&](const wxDateTime& value, wxDatePickerCtrl* date, wxComboBox* time, wxCheckBox* check) {
        if (!value.IsValid())
            return;
        SetDateValue(date, value);
        if (check)
            check->SetValue(true);
        if (m_AllDayEvent)
            m_AllDayEvent->SetValue(dateOnly);
        if (dateOnly)
            Select(time, 0);
        else
            SetTimeToControl(time, value);
    };
    show(start, m_StartDate, m_StartTime, m_StartCheck);
    show(due, m_EndDate, m_EndTime, m_DueCheck);
    // With only one of the two dates set, the field of the other still holds some date, which
    // could put the start after the due date. The unset side is then moved to the set one: due 3
    // May with a start field of 10 May moves the start field to 3 May, its box staying unticked.
    if (Ticked(m_DueCheck) && !Ticked(m_StartCheck) && GetStart() > GetEnd(false))
        SetStart(GetEnd(false));
    else if (!Ticked(m_DueCheck) && Ticked(m_StartCheck) && GetStart() > GetEnd(false))
        SetEnd(GetStart());

    if (m_ShowInCalendar)
        m_ShowInCalendar->SetValue(CUtil::GetXProperty(task, "X-TOSKAVELIN-SHOWINCALENDAR").IsSameAs("1", false));
    // Only the first RELATED-TO is read. It replaces the parent given to the constructor and is
    // written back by CreateComponent.
    if (icalproperty* related = icalcomponent_get_first_property(task, ICAL_RELATEDTO_PROPERTY))
        if (const char* parent = icalproperty_get_relatedto(related))
            m_strParentId = wxString::FromUTF8(parent);
    InitializeFromComponent(pComponent, nullptr);
    // Without a due date there is nothing for a rule to count from, so the recurrence is left
    // unparsed.
    if (due.IsValid())
        ParseRecurrence(pComponent, GetEnd(true), dateOnly,
                        icaltime_is_utc(CTimeConverter::GetComponentTime(task, ICAL_DUE_PROPERTY)) != 0);
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);
}

// The mark makes CreateComponent drop the completion date. Skip lets the handlers of the base
// class see the event too.
void CDialogTodo::OnDueChanged(wxCommandEvent& event)
{
    m_Modified |= MODIFIED_END;
    event.Skip();
}

// Brings every field in line with the ticked boxes and the selected calendar. It runs after each
// change of these and can be repeated without harm, since it works from the present state of the
// controls.
void CDialogTodo::UpdateControls()
{
    if (m_StartCheck == nullptr)
        return;
    // All bits set stands for no known limits, as when no handler is found. The restricted test
    // below is needed because each SUPPORT_NO_ bit is set in that value too and would otherwise
    // withdraw every field.
    int flags = ~0;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (CCalendarHandler* handler = store ? store->FindHandler(GetSelectedCalendars()) : nullptr)
        flags = CUtil::GetHandlerFlags(handler, true);
    const bool restricted = flags != ~0;
    const auto withdrawn = [&](int bit) { return restricted && (flags & bit) != 0; };

    const bool start = Ticked(m_StartCheck);
    const bool due = Ticked(m_DueCheck);
    Withdraw(m_StartCheck, withdrawn(SUPPORT_NO_START));
    for (wxWindow* control : {static_cast<wxWindow*>(m_StartDate), static_cast<wxWindow*>(m_StartTime)})
        if (control)
            control->Enable(start && !withdrawn(SUPPORT_NO_START));
    for (wxWindow* control : {static_cast<wxWindow*>(m_EndDate), static_cast<wxWindow*>(m_EndTime),
                              static_cast<wxWindow*>(m_Repeat), static_cast<wxWindow*>(m_ShowInCalendar)})
        if (control)
            control->Enable(due);
    // A rule needs a due date, so unticking the due box also takes the repeat away instead of
    // leaving it ticked and disabled.
    if (!due && m_Repeat)
        m_Repeat->SetValue(false);
    if (m_LinkDates)
        m_LinkDates->Enable(start && due);
    if (m_AllDayEvent)
    {
        // A calendar that keeps dates only forces the box on and locks it. Elsewhere it can be
        // used as soon as one of the two dates is set.
        if (withdrawn(SUPPORT_DATES_ONLY))
        {
            m_AllDayEvent->SetValue(true);
            m_AllDayEvent->Disable();
        }
        else
            m_AllDayEvent->Enable(start || due);
    }
    const bool dateOnly = Ticked(m_AllDayEvent);
    // Must come after the start and due fields are enabled above, since that would switch the time
    // boxes on again.
    for (wxComboBox* time : {m_StartTime, m_EndTime})
    {
        if (time == nullptr)
            continue;
        if (dateOnly)
            time->Disable();
        time->Show(!dateOnly);
    }
    if (m_Status)
    {
        // Index 2 is in process, the only status for which CreateComponent passes on a percentage,
        // so the progress field is hidden for the others.
        const bool inProcess = m_Status->GetSelection() == 2;
        if (m_ProgressLabel)
            m_ProgressLabel->Show(inProcess);
        if (m_Progress)
        {
            m_Progress->Show(inProcess);
            if (m_Progress->GetContainingSizer())
                m_Progress->GetContainingSizer()->Layout();
        }
    }

    CDialogComponent::UpdateControls();

    // The calendar's limit is reported before a missing due date, because setting the due date
    // would not help there.
    if (withdrawn(SUPPORT_NO_RECURRENCE))
        ShowInfoText(_("The selected calendar does not support recurrence."), true, false);
    else if (!due)
    {
        // Alarms depend on the due date, and CreateNewAlarm refuses them without one.
        RemoveAllAlarms(false);
        ShowInfoText(_("The due date needs to be set before recurrence can be defined."), true, false);
    }
    else
        ShowInfoText(wxString(), true, false);
    // Equal times are accepted. This only shows a message and changes neither time.
    if (start && due && m_StartDT.IsValid() && m_EndDT.IsValid() && m_EndDT < m_StartDT)
        ShowInfoText(_("The due time cannot be earlier than the start time."), false, false);
    if (m_Priority)
    {
        Withdraw(m_Priority, withdrawn(SUPPORT_NO_PRIORITY));
        // Skipped when the missing due date has already disabled the box.
        if (m_ShowInCalendar && m_ShowInCalendar->IsEnabled())
            Withdraw(m_ShowInCalendar, withdrawn(SUPPORT_NO_SHOW_IN_CALENDAR));
        Withdraw(m_Sensitivity, withdrawn(SUPPORT_NO_CLASS));
        Withdraw(m_Progress, withdrawn(SUPPORT_NO_PROGRESS));
    }
}

void CDialogTodo::SetFromTemplate(ComponentTemplate* pTemplate)
{
    if (pTemplate == nullptr)
        return;
    const struct
    {
        wxCheckBox* box;
        bool value;
    } boxes[] = {
        {m_StartCheck, pTemplate->startDefined},
        {m_DueCheck, pTemplate->dueDefined},
        {m_ShowInCalendar, pTemplate->showInCalendar},
        {m_AllDayEvent, pTemplate->allday},
    };
    for (const auto& b : boxes)
        if (b.box)
            b.box->SetValue(b.value);
    // A template holds the positions in the boxes, as CreateTemplate stores them, and not
    // iCalendar values; a position that does not exist leaves the box alone.
    Select(m_Priority, pTemplate->priority);
    Select(m_Status, pTemplate->status);
    if (m_Progress)
        m_Progress->SetValue(wxString::Format("%i", pTemplate->progress));
    CDialogComponent::SetFromTemplate(pTemplate);
}

ComponentTemplate* CDialogTodo::CreateTemplate(const wxString& strName)
{
    ComponentTemplate* pTemplate = CDialogComponent::CreateTemplate(strName);
    if (pTemplate == nullptr)
        return nullptr;
    pTemplate->startDefined = Ticked(m_StartCheck);
    pTemplate->dueDefined = Ticked(m_DueCheck);
    pTemplate->showInCalendar = Ticked(m_ShowInCalendar);
    pTemplate->priority = m_Priority ? m_Priority->GetSelection() : 0;
    pTemplate->status = m_Status ? m_Status->GetSelection() : 0;
    pTemplate->progress = m_Progress ? PercentOf(m_Progress->GetValue()) : 0;
    pTemplate->allday = Ticked(m_AllDayEvent);
    pTemplate->busy = false;
    // Times of day go into the template only when the user changed one and the task is not date
    // only; otherwise the base's values stay.
    if ((m_Modified & MODIFIED_TIME) && !pTemplate->allday)
    {
        // Counts minutes from midnight, so 14:30 becomes 870.
        const auto minutes = [](wxComboBox* box) {
            wxDateTime time = CClock::Now();
            GetTimeFromControl(box, time);
            return time.GetHour() * 60 + time.GetMinute();
        };
        if (pTemplate->startDefined && m_StartTime)
            pTemplate->startTime = minutes(m_StartTime);
        if (pTemplate->dueDefined && m_EndTime)
            pTemplate->endTime = minutes(m_EndTime);
    }
    return pTemplate;
}

// Lets the base add the alarm only while the due box is ticked; otherwise it explains why and adds
// nothing.
void CDialogTodo::CreateNewAlarm(int time, int choise, eAlarmType method, wxString strFile, bool bNoSound)
{
    if (Ticked(m_DueCheck))
    {
        CDialogComponent::CreateNewAlarm(time, choise, method, strFile, bNoSound);
        return;
    }
    CAppContext::Get().ShowInformation(nullptr, _("Unable to add new alarm!"),
                                       _("The due date needs to be specified for the task before it can have alarms."));
}

// Builds on the component from the base and then brings times, recurrence, priority, status and
// parent into line with the fields. The completion date is settled in steps whose order matters:
// it is removed where it no longer holds before the check for a task that was completed already.
icalcomponent* CDialogTodo::CreateComponent(icalcomponent_kind kind, icaltimezone* timezone)
{
    icalcomponent* task = CDialogComponent::CreateComponent(kind, timezone);
    wxDateTime start = GetDateValue(m_StartDate);
    wxDateTime due = GetDateValue(m_EndDate);
    const bool dateOnly = Ticked(m_AllDayEvent);
    const bool hasDue = Ticked(m_DueCheck) && due.IsValid();
    if (start.IsValid())
        GetTimeFromControl(m_StartTime, start);
    if (due.IsValid())
        GetTimeFromControl(m_EndTime, due);
    // For a Google calendar the due date is written as a plain date even when "Date only" is not
    // ticked; the start follows the box alone.
    const bool isDate = dateOnly || IsGoogleChoice(GetSelectedCalendars());
    // The rule counts from the due date; a task without one keeps whatever rule it has.
    const eTimeForm form = GetTimeForm(task, hasDue ? due : m_ReadReference, hasDue ? isDate : m_ReadIsDate, timezone);
    // With TIMES_KEPT the stored DTSTART, DUE and DURATION stay exactly as they are. Otherwise
    // each is written or removed, so that an unticked box does not leave an old value behind.
    if (form != TIMES_KEPT)
    {
        // The due date is written as DUE: a DURATION beside it would be a second one (and
        // without a start it means nothing).
        CUtil::RemoveProperty(task, ICAL_DURATION_PROPERTY);
        if (Ticked(m_StartCheck) && start.IsValid())
            SetTimeProperty(task, ICAL_DTSTART_PROPERTY, start, dateOnly, timezone, form == TIMES_UTC);
        else
            CUtil::RemoveProperty(task, ICAL_DTSTART_PROPERTY);
        if (hasDue)
            SetTimeProperty(task, ICAL_DUE_PROPERTY, due, isDate, timezone, form == TIMES_UTC);
        else
            CUtil::RemoveProperty(task, ICAL_DUE_PROPERTY);
    }
    // Runs even when the times were kept, since the rule may have changed alone. An item read in
    // UTC keeps its rule in UTC unless its times are now written in a zone.
    if (hasDue)
        CreateRecurrence(task, due, isDate, timezone, m_ItemInUTC && form != TIMES_ZONE);
    // With a changed due date the old completion no longer counts. A task still set to completed
    // then fails the completedAlready test below and has its status set anew.
    if (m_Modified & MODIFIED_END)
        CUtil::RemoveProperty(task, ICAL_COMPLETED_PROPERTY);

    int priority = PriorityOf(m_Priority ? m_Priority->GetSelection() : 0);
    CUtil::SetProperty(task, ICAL_PRIORITY_PROPERTY, &priority);

    const int index = m_Status ? m_Status->GetSelection() : 0;
    const icalproperty_status status = StatusOf(index);
    const int percent = status == ICAL_STATUS_INPROCESS && m_Progress ? PercentOf(m_Progress->GetValue()) : 0;
    // A task that is not completed carries no completion date, whatever it had before; one
    // that was completed already keeps the date it was completed on.
    if (status != ICAL_STATUS_COMPLETED)
        CUtil::RemoveProperty(task, ICAL_COMPLETED_PROPERTY);
    icalproperty* stored = icalcomponent_get_first_property(task, ICAL_STATUS_PROPERTY);
    // A COMPLETED date without any STATUS also counts as completed. If another status was stored,
    // the task is only now being completed and SetComponentStatus has to run.
    const bool completedAlready = status == ICAL_STATUS_COMPLETED && CUtil::HasProperty(task, ICAL_COMPLETED_PROPERTY) &&
                                  (stored == nullptr || icalproperty_get_status(stored) == ICAL_STATUS_COMPLETED);
    // Adds the missing STATUS so that it agrees with the kept date; the task owns the new property
    // from here on.
    if (completedAlready && stored == nullptr)
        icalcomponent_add_property(task, icalproperty_new_status(ICAL_STATUS_COMPLETED));
    if (!completedAlready)
        CCalendarManager::SetComponentStatus(task, status, percent, wxDateTime(), nullptr);

    // Removed first in every case, so that unticking clears the mark and ticking does not add a
    // second one.
    CUtil::RemoveXProperty(task, "X-TOSKAVELIN-SHOWINCALENDAR");
    if (Ticked(m_ShowInCalendar))
        CUtil::SetXProperty(task, "X-TOSKAVELIN-SHOWINCALENDAR", "1");
    // An empty parent leaves any RELATED-TO in the task untouched.
    if (!m_strParentId.empty())
        CUtil::SetProperty(task, ICAL_RELATEDTO_PROPERTY, m_strParentId);
    return task;
}

void CDialogTodo::OnSave(wxCommandEvent& event)
{
    SaveItem(ICAL_VTODO_COMPONENT, event);
}

void CDialogTodo::OnSaveAsNew(wxCommandEvent& event)
{
    SaveAsNewItem(event);
}

// Builds the component from the fields as they stand, so edits not yet saved go into the file as
// well.
void CDialogTodo::OnSaveToFile(wxCommandEvent&)
{
    SaveToFile(CreateComponent(ICAL_VTODO_COMPONENT, FindCalendarTimezone()));
}

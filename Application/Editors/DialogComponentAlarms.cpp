// The alarm rows of the editors: building and removing rows, their limit, their handlers, and
// the conversion between the rows and the item's VALARMs.
//
// A VALARM read from any calendar, shared file, server or import never names a program to run:
// only the ATTACH of an AUDIO alarm becomes a row's sound file, which the alarm window plays
// through the sound service alone; the ATTACH of a PROCEDURE (or any other) alarm is never
// taken. A row the user leaves as it was read writes its VALARM back as it came, so such an
// attachment stays in the file untouched, as do a trigger after the item and one at a date and
// time.
#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Editors/DialogAlarm.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
constexpr int c_RemoveId = 1065;
constexpr int c_AmountId = 1009;
constexpr int c_UnitId = 1010;
constexpr int c_SoundId = 1011;
constexpr int c_MethodId = 1008;
constexpr int c_MaxRows = 5;
constexpr int c_LimitSeconds = -2419200;   // 28 days ahead
constexpr int c_MinutesPerDay = 1440;

int UnitSeconds(int choise)
{
    switch (choise)
    {
    case 1:
        return 3600;
    case 2:
        return 86400;
    default:
        return 60;
    }
}

const char* MethodName(int method)
{
    switch (method)
    {
    case ALARM_TYPE_EMAIL:
        return "email";
    case ALARM_TYPE_SMS:
        return "sms";
    default:
        return "alert";
    }
}

// The sizer the rows of the parent go into; null when there is none.
wxSizer* RowSizerOf(wxWindow* pParent, bool inBulkChange)
{
    if (pParent == nullptr)
        return nullptr;
    if (inBulkChange)
        return pParent->GetSizer();
    // The editor's alarm panel holds its own column: the heading with the add button, then
    // the rows. A parent without a sizer of its own is placed in its containing sizer.
    return pParent->GetSizer() ? pParent->GetSizer() : pParent->GetContainingSizer();
}

void SetSoundTip(AlarmControl* pAlarm)
{
    if (pAlarm->AlarmSound)
        pAlarm->AlarmSound->SetToolTip(pAlarm->strAlarmFile.empty() ? _("Set alarm sound")
                                                                     : _("Current alarm: ") + pAlarm->strAlarmFile);
}

wxImage ImageOf(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
}

// Whether the row still shows what its VALARM was read as, and that VALARM may be kept.
bool KeepsOriginal(const AlarmControl* pAlarm, bool bLimitTime)
{
    if (pAlarm->pOriginal == nullptr || pAlarm->AlarmTime == nullptr)
        return false;
    const int choise = pAlarm->AlarmChoise ? pAlarm->AlarmChoise->GetSelection() : 0;
    const int method = pAlarm->AlarmMethod ? pAlarm->AlarmMethod->GetSelection() : 0;
    if (pAlarm->AlarmTime->GetValue() != pAlarm->readTime || choise != pAlarm->readChoise ||
        method != pAlarm->readMethod || pAlarm->strAlarmFile != pAlarm->readFile ||
        pAlarm->bAlarmNoSound != pAlarm->readNoSound)
        return false;
    if (bLimitTime)
    {
        icalproperty* trigger = icalcomponent_get_first_property(pAlarm->pOriginal, ICAL_TRIGGER_PROPERTY);
        if (trigger != nullptr)
        {
            const icaltriggertype value = icalproperty_get_trigger(trigger);
            if (icaltime_is_null_time(value.time) && icaldurationtype_as_int(value.duration) < c_LimitSeconds)
                return false;
        }
    }
    return true;
}
}   // namespace

AlarmControl::~AlarmControl()
{
    if (pOriginal)
        icalcomponent_free(pOriginal);
}

AlarmControl* CDialogComponent::CreateNewAlarm(wxWindow* pParent, int time, int choise, eAlarmType method,
                                               wxString strFile, bool bTodo, wxImage removeBitmap,
                                               wxImage speakerBitmap, int pos, bool bNoSound, bool inBulkChange)
{
    wxSizer* sizer = RowSizerOf(pParent, inBulkChange);
    if (sizer == nullptr)
        return nullptr;
    const wxString closing = bTodo ? _("before the task is due.") : _("before the event starts.");
    auto* alarm = new AlarmControl;
    const wxBitmap removeImage = removeBitmap.IsOk() ? wxBitmap(removeBitmap) : wxBitmap(16, 16);
    const wxBitmap speakerImage = speakerBitmap.IsOk() ? wxBitmap(speakerBitmap) : wxBitmap(16, 16);
    alarm->AlarmRemove = new wxBitmapButton(pParent, c_RemoveId, removeImage, wxDefaultPosition, wxSize(20, 20));
    // A theme that pads its buttons more than the row's sizes allow still shows the whole
    // image and both arrows of the amount.
    const auto atLeastBest = [](wxWindow* control) {
        const wxSize best = control->GetBestSize();
        const wxSize size = control->GetSize();
        control->SetMinSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));
    };
    alarm->Alarm = new wxStaticText(pParent, wxID_ANY, _("Alarm") + ":");
    const int amount = std::clamp(time, -999, 999);
    alarm->AlarmTime = new wxSpinCtrl(pParent, c_AmountId, wxString::Format("%i", amount), wxDefaultPosition,
                                      wxSize(100, -1), wxSP_ARROW_KEYS | wxALIGN_RIGHT, -999, 999, amount);
    atLeastBest(alarm->AlarmRemove);
    atLeastBest(alarm->AlarmTime);
    alarm->AlarmChoise = new wxComboBox(pParent, c_UnitId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                        wxCB_READONLY | wxCB_DROPDOWN);
    auto* closingText = new wxStaticText(pParent, wxID_ANY, closing);
    alarm->AlarmSound = new wxBitmapButton(pParent, c_SoundId, speakerImage, wxDefaultPosition, wxSize(36, 32));
    atLeastBest(alarm->AlarmSound);
    alarm->AlarmMethod = new wxComboBox(pParent, c_MethodId, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                        nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    alarm->strAlarmFile = strFile;
    alarm->bAlarmNoSound = bNoSound;
    SetSoundTip(alarm);
    alarm->AlarmRemove->SetToolTip(_("Remove alarm"));
    alarm->AlarmChoise->Append(_("Minutes"));
    alarm->AlarmChoise->Append(_("Hours"));
    alarm->AlarmChoise->Append(_("Days"));
    alarm->AlarmChoise->SetSelection(choise >= 0 && choise <= 2 ? choise : 0);
    alarm->AlarmMethod->Append(_("Alert"));
    alarm->AlarmMethod->Append(_("Email"));
    alarm->AlarmMethod->Append(_("SMS"));
    alarm->AlarmMethod->SetSelection(method >= ALARM_TYPE_ALERT && method <= ALARM_TYPE_SMS ? method : 0);
    // The boxes are as wide as their longest entry in the font they show.
    for (wxComboBox* box : {alarm->AlarmChoise, alarm->AlarmMethod})
    {
        box->InvalidateBestSize();
        box->SetMinSize(box->GetBestSize());
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* control : {static_cast<wxWindow*>(alarm->AlarmRemove), static_cast<wxWindow*>(alarm->Alarm),
                              static_cast<wxWindow*>(alarm->AlarmTime), static_cast<wxWindow*>(alarm->AlarmChoise),
                              static_cast<wxWindow*>(closingText), static_cast<wxWindow*>(alarm->AlarmSound),
                              static_cast<wxWindow*>(alarm->AlarmMethod)})
        row->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    const size_t count = sizer->GetItemCount();
    const size_t at = inBulkChange ? std::min(static_cast<size_t>(std::max(pos, 0)), count) : count;
    sizer->Insert(at, row, 0, wxEXPAND, 0);
    if (wxWindow* grand = pParent->GetParent(); grand && grand->GetSizer())
        grand->GetSizer()->Layout();
    pParent->Layout();
    EnableAlarmControls(alarm->AlarmMethod, true);
    return alarm;
}

void CDialogComponent::RemoveAlarm(wxWindow* pParent, CAlarmControlArray& Alarms, AlarmControl* pAlarm,
                                   bool inBulkChange)
{
    if (pParent == nullptr || pAlarm == nullptr)
        return;
    wxSizer* sizer = RowSizerOf(pParent, inBulkChange);
    if (sizer == nullptr)
        return;
    Alarms.erase(std::remove(Alarms.begin(), Alarms.end(), pAlarm), Alarms.end());
    wxSizer* row = pAlarm->Alarm ? pAlarm->Alarm->GetContainingSizer() : nullptr;
    for (size_t i = 0; row != nullptr && i < sizer->GetItemCount(); ++i)
    {
        if (sizer->GetItem(i)->GetSizer() != row)
            continue;
        for (wxSizerItem* item : row->GetChildren())
            if (wxWindow* window = item->GetWindow())
                window->Destroy();
        sizer->Remove(static_cast<int>(i));   // deletes the row sizer
        break;
    }
    if (wxWindow* grand = pParent->GetParent(); grand && grand->GetSizer())
        grand->GetSizer()->Layout();
    pParent->Layout();
    delete pAlarm;
}

bool CDialogComponent::ChooseAlarmSound(wxObject* pSoundButton, CAlarmControlArray& Alarms, wxWindow* pParent,
                                        bool bCustomSound)
{
    for (AlarmControl* alarm : Alarms)
    {
        if (alarm->AlarmSound != pSoundButton)
            continue;
        CDialogAlarm chooser(pParent);
        chooser.CentreOnParent(wxBOTH);
        chooser.SetCustomFilename(alarm->strAlarmFile);
        chooser.SetChoice(!alarm->strAlarmFile.empty() ? ALARM_CHOICE_CUSTOM
                          : alarm->bAlarmNoSound       ? ALARM_CHOICE_NOSOUND
                                                       : ALARM_CHOICE_DEFAULT);
        chooser.EnableCustom(bCustomSound);
        const bool confirmed = chooser.ShowModal() == wxID_OK;
        if (confirmed)
        {
            const eAlarmChoice choice = chooser.GetChoice();
            const wxString before = alarm->strAlarmFile;
            alarm->bAlarmNoSound = choice == ALARM_CHOICE_NOSOUND;
            alarm->strAlarmFile = choice == ALARM_CHOICE_CUSTOM ? chooser.GetCustomFilename() : wxString();
            // A program the user names here is chosen on this computer: the alarm window starts
            // it. The line an item came with, confirmed as it was, is not.
            if (!alarm->strAlarmFile.empty() && alarm->strAlarmFile != before &&
                !CWindowAlarm::IsAudioFile(alarm->strAlarmFile))
                CWindowAlarm::AddChosenProgram(alarm->strAlarmFile);
        }
        SetSoundTip(alarm);
        return confirmed;
    }
    return false;
}

void CDialogComponent::EnableAlarmControls(wxComboBox* pCombo, bool bEnable)
{
    wxSizer* row = pCombo ? pCombo->GetContainingSizer() : nullptr;
    if (row == nullptr)
        return;
    for (wxSizerItem* item : row->GetChildren())
    {
        wxWindow* window = item->GetWindow();
        if (window != nullptr && window->GetId() != c_RemoveId && window->GetId() != c_MethodId)
            window->Enable(bEnable);
    }
}

void CDialogComponent::ReadTrigger(icalcomponent* pValarm, int& time, int& choise)
{
    time = 0;
    choise = 0;
    icalproperty* trigger = icalcomponent_get_first_property(pValarm, ICAL_TRIGGER_PROPERTY);
    if (trigger == nullptr)
        return;
    const icaltriggertype value = icalproperty_get_trigger(trigger);
    const int seconds = icaltime_is_null_time(value.time) ? icaldurationtype_as_int(value.duration) : 0;
    const int minutes = -(seconds / 60);
    if (minutes != 0 && minutes % c_MinutesPerDay == 0)
    {
        time = minutes / c_MinutesPerDay;
        choise = 2;
    }
    else if (minutes != 0 && minutes % 60 == 0)
    {
        time = minutes / 60;
        choise = 1;
    }
    else
        time = minutes;
    time = std::clamp(time, -999, 999);
}

void CDialogComponent::CreateAlarms(icalcomponent* pIcalComponent, CAlarmControlArray& Alarms, bool bResetAck,
                                    bool bLimitTime, icaltimezone* timezone)
{
    if (pIcalComponent == nullptr)
        return;
    while (icalcomponent* old = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT))
    {
        icalcomponent_remove_component(pIcalComponent, old);
        icalcomponent_free(old);
    }
    if (bResetAck)
    {
        if (CAlarmManager* alarms = CCalendarManager::GetAlarmManager())
        {
            (void)alarms->SetAlarmDismissTime(wxDateTime(), pIcalComponent, timezone);
            (void)alarms->SetAlarmSnoozeTime(wxDateTime(), CUtil::GetGUID(pIcalComponent));
        }
    }
    for (const AlarmControl* alarm : Alarms)
    {
        if (KeepsOriginal(alarm, bLimitTime))
        {
            icalcomponent_add_component(pIcalComponent, icalcomponent_new_clone(alarm->pOriginal));
            continue;
        }
        const int amount = alarm->AlarmTime ? alarm->AlarmTime->GetValue() : 0;
        int seconds = -amount * UnitSeconds(alarm->AlarmChoise ? alarm->AlarmChoise->GetSelection() : 0);
        if (bLimitTime && seconds < c_LimitSeconds)
            seconds = c_LimitSeconds;
        icalcomponent* valarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(valarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.duration = icaldurationtype_from_int(seconds);
        icalcomponent_add_property(valarm, icalproperty_new_trigger(trigger));
        if (!alarm->strAlarmFile.empty())
        {
            icalattach* attach = icalattach_new_from_url(alarm->strAlarmFile.utf8_str());
            icalcomponent_add_property(valarm, icalproperty_new_attach(attach));
            icalattach_unref(attach);
        }
        if (alarm->bAlarmNoSound)
            CUtil::SetXProperty(valarm, "X-TOSKAVELIN-ALARM-NOSOUND", "1");
        CUtil::SetXProperty(valarm, "X-TOSKAVELIN-ALARM-TYPE",
                            MethodName(alarm->AlarmMethod ? alarm->AlarmMethod->GetSelection() : 0));
        icalcomponent_add_component(pIcalComponent, valarm);
    }
}

int CDialogComponent::GetMaxAlarmCount()
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    int limit = -1;
    for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), ";", false))
    {
        const CCalendarHandler* handler = store ? store->FindHandler(name) : nullptr;
        if (handler == nullptr)
            continue;
        const int flags = CUtil::GetHandlerFlags(handler, m_Todo);
        const int own = (flags & SUPPORT_NO_ALARMS) ? 0 : (flags & SUPPORT_FIVE_ALARMS) ? c_MaxRows : 1;
        limit = limit < 0 ? own : std::min(limit, own);
    }
    return limit < 0 ? 1 : limit;
}

void CDialogComponent::CreateNewAlarm(int time, int choise, eAlarmType method, wxString strFile, bool bNoSound)
{
    if (m_AddAlarm == nullptr || !m_AddAlarm->IsEnabled())
        return;
    wxWindow* parent = m_AddAlarm->GetParent();
    AlarmControl* alarm = CreateNewAlarm(parent, time, choise, method, strFile, m_Todo, ImageOf(m_RemoveBitmap), ImageOf(m_SpeakerBitmap),
                                         static_cast<int>(m_Alarms.size()), bNoSound,
                                         false);
    if (alarm == nullptr)
        return;
    // Below the rows already there in the keyboard order as on screen.
    alarm->AlarmRemove->MoveAfterInTabOrder(m_Alarms.empty() ? static_cast<wxWindow*>(m_AddAlarm)
                                                             : static_cast<wxWindow*>(m_Alarms.back()->AlarmMethod));
    alarm->AlarmTime->MoveAfterInTabOrder(alarm->AlarmRemove);
    alarm->AlarmChoise->MoveAfterInTabOrder(alarm->AlarmTime);
    alarm->AlarmSound->MoveAfterInTabOrder(alarm->AlarmChoise);
    alarm->AlarmMethod->MoveAfterInTabOrder(alarm->AlarmSound);
    alarm->AlarmRemove->Bind(wxEVT_BUTTON, &CDialogComponent::OnRemoveAlarm, this);
    alarm->AlarmSound->Bind(wxEVT_BUTTON, &CDialogComponent::OnAlarmSound, this);
    alarm->AlarmTime->Bind(wxEVT_TEXT, &CDialogComponent::OnEditAlarm, this);
    alarm->AlarmTime->Bind(wxEVT_SPINCTRL, &CDialogComponent::OnEditAlarm, this);
    alarm->AlarmChoise->Bind(wxEVT_COMBOBOX, &CDialogComponent::OnEditAlarm, this);
    m_Alarms.push_back(alarm);
    UpdateControls();
    alarm->AlarmTime->SetFocus();
}

void CDialogComponent::RemoveAllAlarms(bool bLeaveLast)
{
    const size_t keep = bLeaveLast ? 1 : 0;
    while (m_Alarms.size() > keep)
    {
        const size_t before = m_Alarms.size();
        RemoveAlarm(m_AddAlarm ? m_AddAlarm->GetParent() : nullptr, m_Alarms, m_Alarms.front(), false);
        if (m_Alarms.size() == before)
            break;
    }
}

void CDialogComponent::OnAddAlarm(wxCommandEvent&)
{
    m_Modified |= MODIFIED_ALARMS;
    const CConfig* config = CAppContext::Get().GetConfig();
    CreateNewAlarm(config ? config->DefaultAlarmTime.GetValue() : 15, 0, ALARM_TYPE_ALERT, wxString(), false);
}

void CDialogComponent::OnRemoveAlarm(wxCommandEvent& event)
{
    m_Modified |= MODIFIED_ALARMS;
    const wxObject* button = event.GetEventObject();
    // The button that asks is part of the row: the row goes once its click is handled.
    CallAfter([this, button] {
        for (AlarmControl* alarm : m_Alarms)
        {
            if (alarm->AlarmRemove == button)
            {
                RemoveAlarm(m_AddAlarm ? m_AddAlarm->GetParent() : nullptr, m_Alarms, alarm, false);
                break;
            }
        }
        UpdateControls();
    });
}

void CDialogComponent::OnAlarmSound(wxCommandEvent& event)
{
    if (ChooseAlarmSound(event.GetEventObject(), m_Alarms, this, m_CustomAlarmSupport))
        m_Modified |= MODIFIED_ALARMS;
}

void CDialogComponent::OnEditAlarm(wxCommandEvent& event)
{
    m_Modified |= MODIFIED_ALARMS;
    UpdateControls();
    event.Skip();
}

void CDialogComponent::OnAlarmMethodChanged(wxCommandEvent& event)
{
    EnableAlarmControls(dynamic_cast<wxComboBox*>(event.GetEventObject()), true);
}

void CDialogComponent::CreateAlarm(icalcomponent* pIcalComponent, icaltimezone* timezone)
{
    const bool limit = IsGoogleChoice(GetSelectedCalendars());
    const bool resetAck = (m_Modified & (MODIFIED_ALARMS | MODIFIED_TIME)) != 0;
    CreateAlarms(pIcalComponent, m_Alarms, resetAck, limit, timezone);
}

void CDialogComponent::ParseAlarm(icalcomponent* pIcalComponent)
{
    for (icalcomponent* valarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT);
         valarm != nullptr && m_Alarms.size() < c_MaxRows;
         valarm = icalcomponent_get_next_component(pIcalComponent, ICAL_VALARM_COMPONENT))
    {
        int time = 0;
        int choise = 0;
        ReadTrigger(valarm, time, choise);
        wxString file;
        icalproperty* action = icalcomponent_get_first_property(valarm, ICAL_ACTION_PROPERTY);
        if (action != nullptr && icalproperty_get_action(action) == ICAL_ACTION_AUDIO)
        {
            // Only a sound to play through the sound service; never anything to run.
            icalproperty* attachProperty = icalcomponent_get_first_property(valarm, ICAL_ATTACH_PROPERTY);
            icalattach* attach = attachProperty ? icalproperty_get_attach(attachProperty) : nullptr;
            if (attach != nullptr && icalattach_get_is_url(attach))
                file = wxString::FromUTF8(icalattach_get_url(attach));
        }
        const wxString type = CUtil::GetXProperty(valarm, "X-TOSKAVELIN-ALARM-TYPE").Lower();
        const eAlarmType method = type == "sms" ? ALARM_TYPE_SMS : type == "email" ? ALARM_TYPE_EMAIL : ALARM_TYPE_ALERT;
        const bool noSound = !CUtil::GetXProperty(valarm, "X-TOSKAVELIN-ALARM-NOSOUND").empty();
        const size_t before = m_Alarms.size();
        CreateNewAlarm(time, choise, method, file, noSound);
        if (m_Alarms.size() == before)
            continue;
        AlarmControl* row = m_Alarms.back();
        row->pOriginal = icalcomponent_new_clone(valarm);
        row->readTime = row->AlarmTime->GetValue();
        row->readChoise = row->AlarmChoise->GetSelection();
        row->readMethod = row->AlarmMethod->GetSelection();
        row->readFile = row->strAlarmFile;
        row->readNoSound = row->bAlarmNoSound;
    }
}

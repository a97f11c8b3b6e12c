// The editor's templates: the Template menu, a template applied to the fields, a template built
// from them, and saving, deleting and choosing the default template of the editor's kind.
//
// The templates live in the settings (CConfig), one set for events and one for tasks, keyed by
// the lower-cased name; the menu lists the display names sorted, template i under id 700 + i.
#include <algorithm>
#include <memory>

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Settings/ComponentTemplate.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
constexpr int c_FirstTemplateId = 700;
// The event table in DialogComponentWindow.cpp writes the same range as the plain numbers 700 and
// 799, so a change here has to be made there as well.
constexpr int c_TemplateIds = 100;   // 700 .. 799 reach OnTemplate

// A template so that one null check serves both check boxes and radio buttons; a control the page
// does not have counts as not ticked.
template <typename T> bool Ticked(T* control)
{
    return control != nullptr && control->GetValue();
}

// The time of day (minutes after midnight) shown today in a time box; nothing for -1.
void ShowTime(wxComboBox* pTimeBox, int minutes)
{
    // CreateTemplate stores -1 for both times, so a template built from the fields leaves the time
    // boxes as they are.
    if (minutes < 0 || pTimeBox == nullptr)
        return;
    wxDateTime time = CClock::Now();
    // 570 minutes give 9 and 30, so 09:30. The % 24 keeps the hour in range: 1500 minutes give 25
    // % 24 = 1 and 0, so 01:00.
    time.SetHour(static_cast<wxDateTime::wxDateTime_t>(minutes / 60 % 24))
        .SetMinute(static_cast<wxDateTime::wxDateTime_t>(minutes % 60))
        .SetSecond(0)
        .SetMillisecond(0);
    CDialogComponent::SetTimeToControl(pTimeBox, time);
}
}   // namespace

// Applies the default by handing OnTemplate a made-up menu event, so it takes the same path as a
// template picked from the menu.
void CDialogComponent::SetDefaultTemplate()
{
    const CConfig* config = CAppContext::Get().GetConfig();
    if (config == nullptr)
        return;
    const wxString name = m_Todo ? config->DefaultTodoTemplate.GetValue() : config->DefaultEventTemplate.GetValue();
    if (name.empty())
        return;
    // The comparison is case sensitive, unlike the lookup in the template map. A default whose
    // name is no longer in the list ends here, with the fields untouched.
    const int index = config->GetTemplateArray(m_Todo).Index(name, true);
    if (index == wxNOT_FOUND)
        return;
    // Nothing is changed yet, so no question is asked.
    m_Modified = 0;
    // Index 3 becomes id 703, and OnTemplate takes the 700 off again. An index of 100 or more is
    // turned away there.
    wxCommandEvent event(wxEVT_MENU, c_FirstTemplateId + index);
    OnTemplate(event);
}

void CDialogComponent::OnTemplate(wxCommandEvent& event)
{
    // Asked before anything is overwritten. Cancel keeps the fields as they are, yes saves them
    // first, and any other answer goes on without saving.
    const int answer = SaveChanges();
    if (answer == MESSAGE_BUTTON_CANCEL)
        return;
    if (answer == MESSAGE_BUTTON_YES)
    {
        wxCommandEvent save(wxEVT_NULL, 0);
        OnSave(save);
    }
    CConfig* config = CAppContext::Get().GetConfig();
    if (config == nullptr)
        return;
    // The id is only a position, so this list must have the order RefreshTemplateMenu numbered.
    // Whoever changes the set of templates has to rebuild the menu.
    const wxArrayString names = config->GetTemplateArray(m_Todo);
    const int index = event.GetId() - c_FirstTemplateId;
    // SetDefaultTemplate calls this method directly, past the event table, so the range is checked
    // here too.
    if (index < 0 || index >= static_cast<int>(names.size()) || index >= c_TemplateIds)
        return;
    CTemplateMap& templates = config->GetTemplates(m_Todo);
    const auto found = templates.find(names[index].Lower());
    if (found == templates.end() || !found->second)
        return;
    // The pointer is only lent: the map keeps the template, and SetFromTemplate must not delete or
    // keep it.
    SetFromTemplate(found->second.get());
    UpdateControls();
    // Cleared last, because filling the fields can itself send change events whose handlers set
    // these flags.
    m_Modified = 0;
    // OnSaveTemplate offers this name as its first answer, so changing a template and saving it
    // again needs no retyping.
    m_CurrentTemplate = names[index];
    CLog::DebugArgs("The template \"%s\" was applied", m_CurrentTemplate);
}

// Writes the template over the fields. A control that is missing is passed over, and a list
// position outside its list leaves the present selection.
void CDialogComponent::SetFromTemplate(ComponentTemplate* pTemplate)
{
    if (pTemplate == nullptr)
        return;
    // ChangeValue sends no text event, while SetValue, used for the location below, does. That is
    // one reason why OnTemplate clears m_Modified only after this method.
    if (m_Summary)
        m_Summary->ChangeValue(pTemplate->summary);
    if (m_Location)
        m_Location->SetValue(pTemplate->location);
    if (m_Url)
        m_Url->ChangeValue(pTemplate->url);
    if (m_Description)
        m_Description->ChangeValue(pTemplate->description);
    if (m_Sensitivity && pTemplate->sensitivity >= 0 &&
        pTemplate->sensitivity < static_cast<int>(m_Sensitivity->GetCount()))
        m_Sensitivity->SetSelection(pTemplate->sensitivity);

    // Only the times of day: the dates stay.
    ShowTime(m_StartTime, pTemplate->startTime);
    ShowTime(m_EndTime, pTemplate->endTime);
    m_DatesLinked = pTemplate->datesLinked;
    // Read back from the boxes after both times are shown, so the remembered start and end agree
    // with what the user now sees.
    m_StartDT = GetStart();
    m_EndDT = GetEnd(false);

    // The template's alarms replace the present ones; without this they would be added to them.
    RemoveAllAlarms(false);
    // Entry i of each array describes alarm i. Times, choices and files must be equally long, but
    // methods and sound flags may be shorter: with 3 times and 1 method, the second and third
    // alarm get method 0.
    const size_t alarms = pTemplate->alarmTimes.size();
    if (pTemplate->alarmChoises.size() == alarms && pTemplate->alarmFiles.size() == alarms)
    {
        for (size_t i = 0; i < alarms; ++i)
        {
            const int method = i < pTemplate->alarmMethods.size() ? pTemplate->alarmMethods[i] : 0;
            const bool noSound = i < pTemplate->alarmNoSounds.size() && pTemplate->alarmNoSounds[i] != 0;
            CreateNewAlarm(pTemplate->alarmTimes[i], pTemplate->alarmChoises[i], static_cast<eAlarmType>(method),
                           pTemplate->alarmFiles[i], noSound);
        }
    }
    else
        CLog::WarningArgs("The alarms of the template \"%s\" do not match; they are left out", pTemplate->name);

    // If no calendar is left after filtering, the first one in the box is selected instead.
    const wxString calendars = FilterCalendars(pTemplate->calendars);
    if (m_CalendarCombo != nullptr)
    {
        if (!calendars.empty())
            m_CalendarCombo->SetValue(calendars);
        else if (m_CalendarCombo->GetCount() > 0)
            m_CalendarCombo->SetSelection(0);
    }
    SetSelectedCategories(pTemplate->categories);

    if (m_Repeat)
        m_Repeat->SetValue(pTemplate->repeat);
    if (m_RepeatNumber)
        m_RepeatNumber->SetValue(wxString::Format("%i", pTemplate->repeatCount));
    if (m_RepeatChoice && pTemplate->repeatType >= 0 &&
        pTemplate->repeatType < static_cast<int>(m_RepeatChoice->GetCount()))
        m_RepeatChoice->SetSelection(pTemplate->repeatType);
    // Bit i belongs to box i: a value of 10 is 2 + 8 and ticks boxes 1 and 3. The box of
    // m_DisabledWeekday is ticked whatever the template says.
    for (int i = 0; i < 7; ++i)
        if (m_CheckWeekday[i])
            m_CheckWeekday[i]->SetValue((pTemplate->weeklyDays & (1 << i)) != 0 || i == m_DisabledWeekday);
    for (int i = 0; i < 6; ++i)
        if (m_RadioMonth[i])
            m_RadioMonth[i]->SetValue(i == pTemplate->monthlySelection);
    // The order of this array gives repeatEnd its meaning: 0 forever, 1 a number of times, 2 until
    // a date. CreateTemplate writes the same numbers, and neither method touches the until date
    // itself.
    wxRadioButton* ends[] = {m_RepeatForever, m_RepeatNumOfTimes, m_RepeatUntil};
    for (int i = 0; i < 3; ++i)
        if (ends[i])
            ends[i]->SetValue(i == pTemplate->repeatEnd);
    if (m_NumOfTimes)
        m_NumOfTimes->SetValue(wxString::Format("%i", pTemplate->repeatTimes));
}

// The caller owns the returned object; OnSaveTemplate puts it straight into a unique_ptr. Fields
// without a control get a plain default.
ComponentTemplate* CDialogComponent::CreateTemplate(const wxString& strName)
{
    auto* pTemplate = new ComponentTemplate;
    pTemplate->name = strName;
    pTemplate->summary = m_Summary ? m_Summary->GetValue() : wxString();
    pTemplate->location = m_Location ? m_Location->GetValue() : wxString();
    pTemplate->url = m_Url ? m_Url->GetValue() : wxString();
    pTemplate->description = m_Description ? m_Description->GetValue() : wxString();
    // GetSelection gives -1 when nothing is selected, which is stored as 0.
    pTemplate->sensitivity = m_Sensitivity ? std::max(0, m_Sensitivity->GetSelection()) : 0;
    // The times of day are not taken from the fields: -1 tells ShowTime to leave the boxes alone.
    pTemplate->startTime = -1;
    pTemplate->endTime = -1;
    pTemplate->datesLinked = m_DatesLinked;
    // Each alarm adds one entry to all five arrays, even where a control is missing. This keeps
    // the lengths equal, as SetFromTemplate requires.
    for (const AlarmControl* alarm : m_Alarms)
    {
        pTemplate->alarmTimes.Add(alarm->AlarmTime ? alarm->AlarmTime->GetValue() : 0);
        pTemplate->alarmChoises.Add(alarm->AlarmChoise ? std::max(0, alarm->AlarmChoise->GetSelection()) : 0);
        pTemplate->alarmMethods.Add(alarm->AlarmMethod ? std::max(0, alarm->AlarmMethod->GetSelection()) : 0);
        pTemplate->alarmFiles.Add(alarm->strAlarmFile);
        pTemplate->alarmNoSounds.Add(alarm->bAlarmNoSound ? 1 : 0);
    }
    // A calendar the user did not choose is left to the editor the template is applied in.
    if (m_Modified & MODIFIED_CALENDAR)
        pTemplate->calendars = GetSelectedCalendars();
    pTemplate->categories = m_CategoriesCombo ? m_CategoriesCombo->GetValue() : wxString();

    pTemplate->repeat = Ticked(m_Repeat);
    pTemplate->repeatCount = m_RepeatNumber ? m_RepeatNumber->GetValue() : 1;
    // With nothing selected this is -1, which SetFromTemplate ignores.
    pTemplate->repeatType = m_RepeatChoice ? m_RepeatChoice->GetSelection() : 0;
    pTemplate->weeklyDays = 0;
    // Boxes 0 and 2 ticked give 1 | 4 = 5.
    for (int i = 0; i < 7; ++i)
        if (Ticked(m_CheckWeekday[i]))
            pTemplate->weeklyDays |= 1 << i;
    pTemplate->monthlySelection = 0;
    for (int i = 0; i < 6; ++i)
    {
        if (Ticked(m_RadioMonth[i]))
        {
            pTemplate->monthlySelection = i;
            break;
        }
    }
    // Without a ticked end the template repeats forever.
    pTemplate->repeatEnd = Ticked(m_RepeatNumOfTimes) ? 1 : Ticked(m_RepeatUntil) ? 2 : 0;
    pTemplate->repeatTimes = m_NumOfTimes ? m_NumOfTimes->GetValue() : 1;
    return pTemplate;
}

void CDialogComponent::OnSaveTemplate(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    const wxString caption = CWindowContext::TitleOf(_("Enter text"));
    if (config == nullptr || CAppContext::SkipBox(caption))
        return;
    wxTextEntryDialog question(this, _("Please give a name for the template"), caption, m_CurrentTemplate);
    question.Centre();
    const wxString name = question.ShowModal() == wxID_OK ? question.GetValue() : wxString();
    const wxString failed = _("Unable to create the template!");
    if (name.empty())
    {
        CDialogMessage::Error(this, failed, _("You must give a name for the template."));
        return;
    }
    // The name becomes a group of the settings file.
    if (name.Contains("/"))
    {
        CDialogMessage::Error(this, failed, _("It's not allowed to use the '/'-character in the name."));
        return;
    }
    // Looked up by the lower-cased name, so "Work" and "work" are the same template and the user
    // is asked before the first is replaced.
    const CTemplateMap& templates = config->GetTemplates(m_Todo);
    if (templates.find(name.Lower()) != templates.end() &&
        CDialogMessage::Question(this, _("Do you want to overwrite the template?"),
                                 wxString::Format(_("A template called \"%s\" already exists."), name),
                                 false) != MESSAGE_BUTTON_YES)
        return;
    // The settings take over the new template. The menu is rebuilt afterwards because a new name
    // can shift the sorted positions, and with them the ids.
    config->AddTemplate(std::unique_ptr<ComponentTemplate>(CreateTemplate(name)), m_Todo);
    RefreshTemplateMenu();
}

void CDialogComponent::OnDeleteTemplate(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (config == nullptr)
        return;
    const wxArrayString names = config->GetTemplateArray(m_Todo);
    const int choice =
        CAppContext::Get().ChooseOne(this, _("Choose the template to delete:"), CWindowContext::TitleOf(_("Select")), names);
    // A negative answer means nothing was chosen. The choice is an index into the very array that
    // was shown.
    if (choice < 0 || choice >= static_cast<int>(names.size()))
        return;
    config->DeleteTemplate(names[choice], m_Todo);
    // Deleting the template under 702 moves the next one from 703 to 702, so the old menu would
    // apply the wrong template.
    RefreshTemplateMenu();
}

void CDialogComponent::OnSetTemplate(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (config == nullptr)
        return;
    wxArrayString names = config->GetTemplateArray(m_Todo);
    // The extra entry goes into the same array that is read below, so no index needs correcting:
    // choice 0 is no template, choice 2 is names[2], the second template.
    names.Insert(_("<None>"), 0);
    const int choice = CAppContext::Get().ChooseOne(
        this,
        m_Todo ? _("Choose the template which is used for new tasks:")
               : _("Choose the template which is used for new events:"),
        CWindowContext::TitleOf(_("Select")), names);
    if (choice < 0 || choice >= static_cast<int>(names.size()))
        return;
    // An empty name is what SetDefaultTemplate takes as no default.
    const wxString name = choice == 0 ? wxString() : names[choice];
    if (m_Todo)
        config->DefaultTodoTemplate = name;
    else
        config->DefaultEventTemplate = name;
    config->Save(false);
}

// Builds the menu anew instead of changing single items, since the ids follow the positions.
void CDialogComponent::RefreshTemplateMenu()
{
    wxMenuBar* bar = GetMenuBar();
    if (bar == nullptr)
        return;
    // File is menu 0 and Template menu 1. Remove hands the menu back to the caller, who must
    // delete it. On the first call there is only File, and nothing is removed.
    if (bar->GetMenuCount() > 1)
        delete bar->Remove(1);
    const CConfig* config = CAppContext::Get().GetConfig();
    const wxArrayString names = config ? config->GetTemplateArray(m_Todo) : wxArrayString();
    auto* menu = new wxMenu;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Past the ids the handler takes an item is listed but does nothing.
        const int id = i < static_cast<size_t>(c_TemplateIds) ? c_FirstTemplateId + static_cast<int>(i) : wxID_ANY;
        CContextMenu::AppendMenuItem(menu, id, names[i], "brick.png", wxString(), false, nullptr);
    }
    if (!names.empty())
        menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_MENU_SAVE_TEMPLATE, _("Save as template..."), "brick_add.png", wxString(),
                                 false, nullptr);
    CContextMenu::AppendMenuItem(menu, ID_MENU_DELETE_TEMPLATE, _("Delete template..."), "brick_delete.png",
                                 wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(menu, ID_MENU_SET_TEMPLATE, _("Set the default template..."), "brick_go.png",
                                 wxString(), false, nullptr);
    // Both commands need at least one template; saving one stays possible with an empty list.
    menu->Enable(ID_MENU_DELETE_TEMPLATE, !names.empty());
    menu->Enable(ID_MENU_SET_TEMPLATE, !names.empty());
    // The bar owns the menu from here on. Appending puts it last, which is position 1 again, where
    // the next refresh looks for it.
    bar->Append(menu, _("Template"));
}

// Which calendars an editor offers and what the chosen calendars let it hold: the calendar
// filter of the desktop window the editor was opened from, and the availability update that
// enables, empties or hides the fields a calendar cannot store, with the reason shown, rather
// than dropping them when the item is saved.
#include <vector>

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

// Fits the editor to the chosen calendars. UpdateControls combines their capability bits and
// drives everything else: it trims alarms, picks the one note to show, withdraws or gives back
// fields through Withdraw and WithdrawText, and finally has the pages laid out and the window
// fitted. It runs again after changes such as a new attachment, so its steps must bear repeating;
// m_KeptTexts carries withdrawn values from one run to the next. FilterCalendars stands apart and
// only narrows a list of calendar names.
void CDialogComponent::Withdraw(wxWindow* pControl, bool bWithdrawn)
{
    if (pControl == nullptr)
        return;
    pControl->Enable(!bWithdrawn);
    if (bWithdrawn)
        pControl->SetToolTip(_("The selected calendar cannot store this field."));
    else if (pControl->GetToolTip() && pControl->GetToolTipText() == _("The selected calendar cannot store this field."))
        pControl->UnsetToolTip();
}

void CDialogComponent::WithdrawText(wxTextEntry* pEntry, bool bWithdrawn)
{
    // A text entry is not itself a window, so this casts across to the window side of the same
    // control. A null entry gives null here as well.
    auto* control = dynamic_cast<wxWindow*>(pEntry);
    if (control == nullptr)
        return;
    Withdraw(control, bWithdrawn);
    const auto kept = m_KeptTexts.find(control);
    // The test for text protects the kept value when the update runs again. "Room 5" is kept and
    // the field emptied on the first run; on the second the field is already empty, and storing
    // that would lose "Room 5".
    if (bWithdrawn && !pEntry->GetValue().empty())
    {
        m_KeptTexts[control] = pEntry->GetValue();
        // ChangeValue sends no text event, so emptying the field does not look like typing by the
        // user.
        pEntry->ChangeValue(wxString());
    }
    else if (!bWithdrawn && kept != m_KeptTexts.end())
    {
        pEntry->ChangeValue(kept->second);
        // Forgotten once given back, or the next update would overwrite what the user has typed
        // since.
        m_KeptTexts.erase(kept);
    }
}

wxString CDialogComponent::FilterCalendars(const wxString& strCalendars)
{
    CConfig* config = CAppContext::Get().GetConfig();
    wxString list = strCalendars;
    wxArrayString excluded;
    if (config != nullptr && !m_TriggerWindowName.empty())
    {
        wxString skin;
        wxString window = m_TriggerWindowName;
        const int split = m_TriggerWindowName.Find("::");
        // Something must follow the separator. "Blue::Month" splits at 4 into "Blue" and "Month";
        // for "Blue::" 4 + 2 is not below the length 6, so the whole text stays the window name
        // and the skin stays empty.
        if (split != wxNOT_FOUND && static_cast<size_t>(split) + 2 < m_TriggerWindowName.length())
        {
            skin = m_TriggerWindowName.Left(split);
            window = m_TriggerWindowName.Mid(split + 2);
        }
        // A list set for the window replaces the one passed in; it does not add to it.
        const wxString included = config->IncludedCalendars.Get(skin, window);
        if (!included.empty())
            list = included;
        excluded = CUtil::ParseStrings(config->ExcludedCalendars.Get(skin, window), ";", false);
    }
    const wxArrayString valid = GetEnabledCalendars();
    wxString result;
    for (const wxString& name : CUtil::ParseStrings(list, ";", false))
    {
        // Names are compared with their case, and those that pass keep the order of the list.
        if (excluded.Index(name, true) != wxNOT_FOUND || valid.Index(name, true) == wxNOT_FOUND)
            continue;
        if (!result.empty())
            result += ";";
        result += name;
    }
    if (result.empty())
    {
        // The one valid calendar the window does not exclude, when there is exactly one.
        for (const wxString& name : valid)
        {
            if (excluded.Index(name, true) != wxNOT_FOUND)
                continue;
            // A second candidate makes the choice ambiguous, so nothing is preselected. With A, B
            // and C valid, excluding B and C gives A, while excluding only C reaches B here and
            // gives an empty result.
            if (!result.empty())
                return wxString();
            result = name;
        }
    }
    return result;
}

void CDialogComponent::UpdateControls()
{
    // An end equal to the start is allowed, and a missing date on either side does not count as
    // invalid.
    m_InvalidDate = m_StartDT.IsValid() && m_EndDT.IsValid() && m_EndDT < m_StartDT;
    if (m_LinkDates)
    {
        const wxBitmap& link = m_DatesLinked ? m_LinkClosedBitmap : m_LinkOpenBitmap;
        if (link.IsOk())
            m_LinkDates->SetBitmap(link);
    }

    // The bits of the chosen calendars, ANDed; all bits while no chosen name is a calendar.
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CConfig* config = CAppContext::Get().GetConfig();
    int flags = ~0;
    bool suppress = false;
    for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), ";", false))
    {
        const CCalendarHandler* handler = store ? store->FindHandler(name) : nullptr;
        if (handler == nullptr)
            continue;
        // ANDing means a field is withdrawn only when every chosen calendar lacks it: if one
        // cannot store a location and another can, the location stays editable. A positive bit
        // such as SUPPORT_ATTACHMENTS needs all of them to have it.
        flags &= CUtil::GetHandlerFlags(handler, m_Todo);
        suppress = handler->GetSuppressAlarms();
    }
    // With no known calendar chosen, flags still has all bits set, including every SUPPORT_NO_
    // bit. Without this test the editor would then withdraw all its fields.
    const bool restricted = flags != ~0;
    const bool google = IsGoogleChoice(GetSelectedCalendars());
    const auto withdrawn = [&](int bit) { return restricted && (flags & bit) != 0; };

    m_CustomAlarmSupport = !withdrawn(SUPPORT_NO_CUSTOM_SOUND);
    if (restricted && !(flags & SUPPORT_FIVE_ALARMS))
        RemoveAllAlarms(true);
    if (withdrawn(SUPPORT_NO_ALARMS))
        RemoveAllAlarms(false);
    for (AlarmControl* alarm : m_Alarms)
        if (alarm->AlarmMethod)
            alarm->AlarmMethod->Show(google);
    // Checked after the removals above, so the count is that of the alarms that are left.
    if (m_AddAlarm)
        m_AddAlarm->Enable(static_cast<int>(m_Alarms.size()) < GetMaxAlarmCount());

    // Cleared first, so that a recurrence message from an earlier calendar choice does not stay.
    ShowInfoText(wxString(), true, false);
    if (withdrawn(SUPPORT_NO_RECURRENCE) && m_Repeat)
    {
        m_Repeat->SetValue(false);
        m_Repeat->Disable();
        ShowInfoText(_("The selected calendar does not support recurrence."), true, false);
    }

    wxString note;
    if (!m_Alarms.empty())
    {
        bool alarmWindow = false;
        if (config != nullptr)
            for (const auto& active : config->GetActiveSkins())
                alarmWindow = alarmWindow || (active && active->window == "Alarm");
        if (suppress)
            note = _("The alarm won't be shown since the calendar has ignore alarms setting enabled.");
        else if (!alarmWindow)
            note = _("The alarm won't be shown since skin doesn't have an alarm window.");
    }
    const bool tip = config != nullptr && config->ShowCustomizeTip;
    bool close = false;
    // One note is shown, and the first case that applies wins over those below it. The alarm note
    // set above survives only if none applies: for a recurring item with the tip turned off, the
    // recurrence text replaces it.
    if (m_ReadOnlyComponent)
        note = m_Todo ? _("The task is read-only and the modifications cannot be saved.")
                      : _("The event is read-only and the modifications cannot be saved.");
    else if (m_ReadOnlyCalendar)
        note = m_Todo ? _("The task is from a read-only calendar.") : _("The event is from a read-only calendar.");
    else if (m_CalendarCombo && m_CalendarCombo->GetCount() == 0)
        note = m_Todo ? _("There are no calendars available which can store tasks.")
                      : _("There are no calendars available which can store events.");
    else if (m_CalendarCombo && m_CalendarCombo->GetValue().empty())
        note = _("No target calendar has been selected.");
    else if (m_DisableDescription)
        note = _("The original description is in HTML and cannot be edited.");
    else if (tip)
    {
        note = _("Tip: You can customize the editor from Options->Advanced->Customize event/task editor fields.");
        close = true;
    }
    else if (m_Recurring)
        note = _("Changes to recurring event will apply to all instances.");
    ShowInfoText(note, false, close);

    // A field the calendars cannot hold is disabled and emptied, with the reason as its tip;
    // what the user had typed there comes back when a calendar that holds it is chosen again.
    WithdrawText(m_Location, withdrawn(SUPPORT_NO_LOCATION));
    WithdrawText(m_CategoriesCombo, withdrawn(SUPPORT_NO_CATEGORIES));
    WithdrawText(m_Url, withdrawn(SUPPORT_NO_URL));
    if (m_Sensitivity)
    {
        Withdraw(m_Sensitivity, withdrawn(SUPPORT_NO_CLASS));
        if (withdrawn(SUPPORT_NO_CLASS) && m_Sensitivity->GetSelection() != wxNOT_FOUND)
        {
            // A choice has no text to keep, so its index is stored as one, for example "1", and
            // read back with wxAtoi. As with the texts, the wxNOT_FOUND test stops a repeated run
            // from overwriting it.
            m_KeptTexts[m_Sensitivity] = wxString::Format("%i", m_Sensitivity->GetSelection());
            m_Sensitivity->SetSelection(wxNOT_FOUND);
        }
        else if (!withdrawn(SUPPORT_NO_CLASS) && m_KeptTexts.count(m_Sensitivity))
        {
            m_Sensitivity->SetSelection(wxAtoi(m_KeptTexts[m_Sensitivity]));
            m_KeptTexts.erase(m_Sensitivity);
        }
    }
    // An HTML description must not reach WithdrawText, which would enable it again whenever the
    // calendar supports descriptions.
    if (m_DisableDescription && m_Description)
        m_Description->Disable();
    else
        WithdrawText(m_Description, withdrawn(SUPPORT_NO_DESCRIPTION));
    EnableMenuItems();

    UpdateRecurrenceControls(!withdrawn(SUPPORT_NO_EXCEPTIONS));

    // Tested without the restricted check on purpose of the bit's sense: with no calendar chosen
    // all bits are set, and the row is shown. CreateComponent leaves a stored attachment alone
    // while the label is hidden.
    const bool attachments = (flags & SUPPORT_ATTACHMENTS) != 0;
    if (m_AttachmentAdd)
        m_AttachmentAdd->Show(attachments);
    if (m_AttachmentLabel)
        m_AttachmentLabel->Show(attachments);
    if (m_AttachmentDelete)
        m_AttachmentDelete->Show(attachments && !m_AttachmentFilename.GetFullPath().empty());
    if (m_AttachmentLabel && m_AttachmentLabel->GetParent())
        m_AttachmentLabel->GetParent()->Layout();
    for (wxPanel* page : {m_RecurrencePanel, m_AdditionalPanel, m_CommonPanel})
        if (page)
            page->Layout();
    FitToFields();
}

// The minimum sizes have to be raised before the window is fitted to them.
void CDialogComponent::FitToFields()
{
    SizeControlsToContent();
    CLayoutResources::GrowToFit(this);
}

void CDialogComponent::SizeControlsToContent()
{
    for (wxPanel* page : {m_CommonPanel, m_AdditionalPanel, m_RecurrencePanel})
        CLayoutResources::GiveControlsTheirHeight(page);
    // Boxes whose texts are known are as wide as they measure now, with the dates and units
    // they show in the font they show them in.
    std::vector<wxWindow*> boxes = {m_StartDate, m_EndDate, m_UntilDate, m_ExceptionDate};
    for (const auto& alarm : m_Alarms)
        boxes.insert(boxes.end(), {alarm->AlarmChoise, alarm->AlarmMethod});
    for (wxWindow* box : boxes)
    {
        if (box == nullptr)
            continue;
        // wxWidgets caches the best size, so without this a box would report the width of its
        // earlier content or font.
        box->InvalidateBestSize();
        const wxSize min = box->GetMinSize();
        const int width = box->GetBestSize().x;
        // Widths only grow: a minimum of 90 becomes 120 for a best width of 120 but stays 90 for
        // one of 80. An unset minimum is -1, so any measured width replaces it.
        if (width > min.x)
        {
            box->SetMinSize(wxSize(width, min.y));
            if (wxWindow* parent = box->GetParent())
                parent->Layout();
        }
    }
}

// Building the item's iCalendar component from the editor's fields, staging it for the chosen
// calendars, and reading what the editor shows from a stored item.
#include <memory>

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

namespace
{
// Carries an item between the editor's fields and its iCalendar component, in both directions.
// InitializeFromComponent reads a stored item into the flags, calendar choice, exception date,
// alarms and attachment; CreateComponent later writes the fields onto a clone of the stored
// component, or onto a new one. The two meet in members such as m_AttachmentFilename and in the
// calendar box, whose text GetSelectedCalendars returns as names separated by semicolons.
// FindCalendarTimezone and the editor's availability update split that same text.
wxString TextOf(const wxTextCtrl* control)
{
    return control ? control->GetValue() : wxString();
}

}

// Starting from a clone keeps the properties the editor knows nothing about and leaves the store's
// own component untouched. The result has no parent component, so the caller has to attach it or
// free it. An empty m_ID is filled with a new id here and stays set afterwards.
icalcomponent* CDialogComponent::CreateComponent(icalcomponent_kind kind, icaltimezone* timezone)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    icalcomponent* pIcalComponent = nullptr;
    if (m_ID.empty())
        m_ID = CUtil::CreateGUID();
    else if (store != nullptr)
    {
        CalendarComponent* stored = store->GetComponent(m_ID);
        if (stored != nullptr && stored->component != nullptr)
            pIcalComponent = icalcomponent_new_clone(stored->component);
    }
    // Also true when m_ID is set but the store has no such item; the new component then carries
    // that id as its UID.
    const bool isNew = pIcalComponent == nullptr;
    if (isNew)
        pIcalComponent = icalcomponent_new(kind);

    CUtil::SetProperty(pIcalComponent, ICAL_UID_PROPERTY, m_ID);
    CUtil::SetProperty(pIcalComponent, ICAL_SUMMARY_PROPERTY, TextOf(m_Summary));
    CUtil::SetProperty(pIcalComponent, ICAL_LOCATION_PROPERTY, m_Location ? m_Location->GetValue() : wxString());
    CUtil::SetProperty(pIcalComponent, ICAL_URL_PROPERTY, TextOf(m_Url));
    CUtil::SetProperty(pIcalComponent, ICAL_DESCRIPTION_PROPERTY, TextOf(m_Description));

    // Only an existing sequence number is raised, for example from 3 to 4. A component without one
    // is left without.
    if (icalproperty* sequence = icalcomponent_get_first_property(pIcalComponent, ICAL_SEQUENCE_PROPERTY))
        icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);

    wxArrayString categories =
        CUtil::ParseStrings(m_CategoriesCombo ? m_CategoriesCombo->GetValue() : wxString(), ";", false);
    const CConfig* config = CAppContext::Get().GetConfig();
    if (config != nullptr && config->StoreEnglishCategories)
    {
        for (wxString& name : categories)
        {
            // The box shows translated names, so each is looked up by its shown text and replaced
            // in the array before that is written. A name with no known English form, such as one
            // the user typed, is stored as it stands.
            const auto english = m_CategoryTranslations.find(name);
            if (english != m_CategoryTranslations.end() && !english->second.empty())
                name = english->second;
        }
    }
    CUtil::SetProperty(pIcalComponent, ICAL_CATEGORIES_PROPERTY, categories);

    // Removed first so that a clone never ends up with two CLASS properties. Selection 0, or no
    // selection at all, leaves the property out.
    CUtil::RemoveProperty(pIcalComponent, ICAL_CLASS_PROPERTY);
    const int sensitivity = m_Sensitivity ? m_Sensitivity->GetSelection() : 0;
    if (sensitivity > 0)
        icalcomponent_add_property(pIcalComponent,
                                   icalproperty_new_class(sensitivity == 1 ? ICAL_CLASS_PRIVATE : ICAL_CLASS_PUBLIC));

    CreateAlarm(pIcalComponent, timezone);

    // While the row is hidden, as UpdateControls does for calendars without attachments, the clone
    // keeps whatever attachment it had. IsShown asks for the control's own flag, so a row on a
    // page that is not in front still counts.
    if (m_AttachmentLabel != nullptr && m_AttachmentLabel->IsShown())
    {
        if (m_AttachmentFilename.GetFullPath().empty())
        {
            CUtil::RemoveProperty(pIcalComponent, ICAL_ATTACH_PROPERTY);
            CUtil::RemoveXProperty(pIcalComponent, "X-TOSKAVELIN-THUMBNAIL");
        }
        else
        {
            CUtil::SetProperty(pIcalComponent, ICAL_ATTACH_PROPERTY, CUtil::MakeFileURI(m_AttachmentFilename));
            const wxString extension = m_AttachmentFilename.GetExt().Lower();
            if (extension == "png" || extension == "jpg" || extension == "jpeg")
            {
                // The text is empty when thumbnails are turned off or the picture could not be
                // encoded; saving goes on without writing one.
                const wxString thumbnail = LoadScaleAndEncode(m_AttachmentFilename.GetFullPath());
                if (!thumbnail.empty())
                    CUtil::SetXProperty(pIcalComponent, "X-TOSKAVELIN-THUMBNAIL", thumbnail);
            }
        }
    }

    wxDateTime now = CClock::Now();
    // The stamp of a stored item is kept from the clone; only the modification time moves on at
    // each save. A new item gets the same moment for both.
    if (isNew)
        CUtil::SetProperty(pIcalComponent, ICAL_DTSTAMP_PROPERTY, &now, false, nullptr);
    CUtil::SetProperty(pIcalComponent, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    return pIcalComponent;
}

// Needs the controls to exist already, since it sets the calendar box and the attachment row
// directly. A null component leaves the editor as it was. A valid pDate becomes the exception
// date; without one, a recurring item gets its next occurrence.
void CDialogComponent::InitializeFromComponent(CalendarComponent* pComponent, const wxDateTime* pDate)
{
    if (pComponent == nullptr || pComponent->component == nullptr)
        return;
    icalcomponent* pIcalComponent = pComponent->component;
    m_ReadOnlyComponent = CUtil::IsReadOnly(pIcalComponent, nullptr, true);
    m_DeleteEnabled = true;
    m_Recurring = CUtil::HasProperty(pIcalComponent, ICAL_RRULE_PROPERTY);
    m_DisableDescription = CUtil::GetXProperty(pIcalComponent, "X-TOSKAVELIN-DISABLE-DESCRIPTION") == "1";

    // Every category of the item is shown, so that saving keeps them all.
    wxArrayString categories;
    CUtil::GetAllProperties(pIcalComponent, ICAL_CATEGORIES_PROPERTY, categories);
    wxString shown;
    for (const wxString& category : categories)
    {
        if (category.empty())
            continue;
        // Joined with semicolons because CreateComponent splits the box's text at them again.
        shown += (shown.empty() ? "" : ";") + wxGetTranslation(category);
    }
    SetSelectedCategories(shown);

    // Read-only is assumed until one enabled calendar with write support is found, so an item with
    // no calendars at all counts as read-only. m_ItemCalendars collects the names of the disabled
    // ones too.
    m_ReadOnlyCalendar = true;
    wxArrayString writable;
    m_ItemCalendars.clear();
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (handler != nullptr)
            m_ItemCalendars.Add(handler->GetName());
        if (handler != nullptr && handler->IsEnabled() && (CUtil::GetHandlerFlags(handler, m_Todo) & SUPPORT_WRITE))
        {
            m_ReadOnlyCalendar = false;
            writable.Add(handler->GetName());
        }
    }
    if (m_CalendarCombo != nullptr)
    {
        // An editable item without a writable calendar gets no preselection, so the user has to
        // pick a target. Otherwise the first writable calendar is selected by its place in
        // GetEnabledCalendars, which must match the order of the box's rows; one that is not
        // listed falls back to row 0. The count check covers an empty box.
        if (writable.empty() && !m_ReadOnlyComponent)
            m_CalendarCombo->SetSelection(wxNOT_FOUND);
        else
        {
            const int index = writable.empty() ? wxNOT_FOUND : GetEnabledCalendars().Index(writable[0], true, true);
            const int selection = index == wxNOT_FOUND ? 0 : index;
            if (selection < static_cast<int>(m_CalendarCombo->GetCount()))
                m_CalendarCombo->SetSelection(selection);
        }
    }

    // Taken after the box is set, so it holds the choice the editor opened with.
    m_ItemCalendarChoice = GetSelectedCalendars();

    if (pDate != nullptr && pDate->IsValid())
        SetDateValue(m_ExceptionDate, *pDate);
    else if (icalproperty* rrule = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY))
    {
        wxDateTime start, end;
        bool allDay = false;
        if (CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, true))
        {
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            const wxDateTime nearest = CCalendarManager::CalculateNearestDate(pIcalComponent, rule, start, CClock::Now());
            const wxDateTime next = nearest.IsValid()
                                        ? CCalendarManager::CalculateNextDateFromToday(pIcalComponent, rule, nearest, allDay)
                                        : wxDateTime();
            // A series that has ended has no next occurrence to offer.
            const wxDateTime seriesEnd = CCalendarManager::CalculateEndTime(*pComponent);
            // An invalid seriesEnd means the series has no known end. With an end of 10 March, a
            // next date of 12 March is not offered, while 10 March itself still is.
            if (nearest.IsValid() && next.IsValid() && (!seriesEnd.IsValid() || next <= seriesEnd))
                SetDateValue(m_ExceptionDate, next);
        }
    }

    ParseAlarm(pIcalComponent);
    RememberReadTimes(pIcalComponent);

    wxString attachment;
    if (CUtil::GetProperty(pIcalComponent, ICAL_ATTACH_PROPERTY, attachment) && !attachment.empty())
    {
        m_AttachmentFilename = CUtil::GetFileNameFromURI(attachment);
        // Only the label is shortened; m_AttachmentFilename keeps the stored name that
        // SaveAttachment needs. The link stays enabled here, which is how OnAddAttachment tells a
        // stored attachment from a file just picked.
        SetAttachmentLabel(CiCalendarHandler::GetPlainAttachmentName(m_AttachmentFilename.GetFullName()));
        if (m_AttachmentDelete != nullptr)
            m_AttachmentDelete->Show();
    }
}

// The item's own zone wins unless it is UTC, then the zone of a chosen calendar, then the
// system's.
icaltimezone* CDialogComponent::FindCalendarTimezone()
{
    if (m_TimeZone != nullptr && !CUtil::IsUTC(m_TimeZone))
        return m_TimeZone;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), ";", false))
    {
        CCalendarHandler* handler = store ? store->FindHandler(name) : nullptr;
        if (handler == nullptr)
            continue;
        if (icaltimezone* zone = CTimeConverter::FindTimeZone(handler->GetTimeZone()))
            return zone;
        // Only the first chosen name that has a handler is asked. If "A;B" is chosen and A is
        // unknown, B decides; if A is known but has no usable zone, B is not consulted.
        break;
    }
    // Written in UTC, a series made on the computer's clock would move by an hour at every
    // change of the clocks: it is written on that clock's zone. An item read in UTC stays so.
    return m_ItemInUTC ? nullptr : CTimeConverter::GetSystemTimeZone();
}

// Keeps the order of the configuration, which InitializeFromComponent relies on when it turns a
// name into a row of the calendar box.
wxArrayString CDialogComponent::GetEnabledCalendars()
{
    wxArrayString names;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CConfig* config = CAppContext::Get().GetConfig();
    if (store == nullptr || config == nullptr)
        return names;
    for (const wxString& name : config->GetCalendars())
    {
        CCalendarHandler* handler = store->FindHandler(name);
        if (handler != nullptr && handler->IsEnabled() &&
            handler->IsValidCalendar(CUtil::GetHandlerFlags(handler, m_Todo), m_HandlerCheckFlags))
            names.Add(name);
    }
    return names;
}

wxString CDialogComponent::GetSelectedCalendars() const
{
    return m_CalendarCombo ? m_CalendarCombo->GetValue() : wxString();
}

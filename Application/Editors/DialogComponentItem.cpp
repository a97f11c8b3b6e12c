// What the event and task editors share in reading and saving their item: the item's own time
// zone shown under the times, the texts and the class read from it, and the saves of the File
// menu.
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"

// Shows or hides the zone's label and value and records how the item's times are stored. For a UTC
// item m_TimeZone keeps its former value and m_ItemInUTC alone tells of UTC; GetTimeForm uses that
// flag to decide whether changed times go back in UTC.
void CDialogComponent::ShowItemZone(icaltimezone* zone, bool bShow)
{
    if (m_TimeZoneLabel)
        m_TimeZoneLabel->Show(bShow);
    if (m_TimeZoneValue)
    {
        m_TimeZoneValue->Show(bShow);
        if (bShow && zone)
        {
            const char* display = icaltimezone_get_display_name(zone);
            const char* tzid = icaltimezone_get_tzid(zone);
            // The zone's display name comes first, then its TZID, then an empty text, so that no
            // null pointer reaches wxString.
            m_TimeZoneValue->SetLabel(wxString(display && *display ? display : tzid ? tzid : "", wxConvLocal));
        }
    }
    m_ItemInUTC = CUtil::IsUTC(zone);
    if (!m_ItemInUTC)
        m_TimeZone = zone;
}

// Fills the fields from the item. A property the item lacks leaves its field as it is, and
// ChangeValue sends no text event, so that loading does not count as typing.
void CDialogComponent::ReadTexts(icalcomponent* pIcalComponent)
{
    const struct
    {
        icalproperty_kind kind;
        wxTextEntry* field;
    } fields[] = {
        {ICAL_SUMMARY_PROPERTY, m_Summary},
        {ICAL_LOCATION_PROPERTY, m_Location},
        {ICAL_DESCRIPTION_PROPERTY, m_Description},
        {ICAL_URL_PROPERTY, m_Url},
    };
    for (const auto& f : fields)
    {
        wxString text;
        if (f.field && CUtil::GetProperty(pIcalComponent, f.kind, text))
            f.field->ChangeValue(text);
    }
    m_ID = CUtil::GetGUID(pIcalComponent);
    if (m_Sensitivity)
    {
        // Entry 0 stands for no CLASS property, 1 for PRIVATE and 2 for every other class.
        int selection = 0;
        if (icalproperty* classProperty = icalcomponent_get_first_property(pIcalComponent, ICAL_CLASS_PROPERTY))
            selection = icalproperty_get_class(classProperty) == ICAL_CLASS_PRIVATE ? 1 : 2;
        m_Sensitivity->SetSelection(selection);
    }
}

// True as soon as one name in the list, split at semicolons, belongs to a calendar of the Google
// plugins. Names without a handler are passed over.
bool CDialogComponent::IsGoogleChoice(const wxString& strCalendars)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    for (const wxString& name : CUtil::ParseStrings(strCalendars, ";", false))
    {
        const CCalendarHandler* handler = store ? store->FindHandler(name) : nullptr;
        if (handler && (handler->GetPlugin() == "Google Calendar" || handler->GetPlugin() == "Google Calendar (v3)"))
            return true;
    }
    return false;
}

// The item is built with the calendar's zone and added first; when adding fails, nothing after it
// runs. The qualified OnSave call runs this class's own version even where a derived editor
// overrides it, so such an override can call SaveItem without ending up in itself.
void CDialogComponent::SaveItem(icalcomponent_kind kind, wxCommandEvent& event)
{
    if (icalcomponent* component = CreateComponent(kind, FindCalendarTimezone()))
    {
        if (!AddComponent(component))
            return;   // the editor stays open with the user's changes
    }
    CDialogComponent::OnSave(event);
    EnableMenuItems();
}

// The ID, the delete state and the item's calendars must be reset before OnSave runs, or the save
// would still carry the identity of the item that was read.
void CDialogComponent::SaveAsNewItem(wxCommandEvent& event)
{
    m_ID.clear();
    m_DeleteEnabled = false;
    m_ItemCalendars.clear();
    OnSave(event);
    EnableMenuItems();
}

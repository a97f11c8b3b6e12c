/*
 * Works out the values a row does not keep ready: display names, calendars, categories and alarms.
 * Apart from the attachment name, which comes from the row's own text, they are read through the
 * record pointer at each call, and a row without a record gives empty results or invalid times.
 * Categories come from the store's occurrence data when it exists and from the iCalendar
 * properties otherwise.
 */
#include "Application/Manager/ListBoxComponent.h"

#include <wx/intl.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Model/Util.h"

wxString ListBoxComponent::GetAttachment() const
{
    if (!*attachment)
        return wxString();
    const wxString name = CUtil::GetFileNameFromURI(wxString::FromUTF8(attachment)).GetFullName();
    // A stored copy is named <name>~<number>.<extension>; "\~" is a tilde of the name itself.
    wxString shown;
    // For example, "report~12.pdf" gives "report", and "a\~b~3.txt" gives "a~b": the extension
    // goes together with the number.
    for (size_t i = 0; i < name.length(); ++i)
    {
        const wxUniChar c = name[i];
        if (c == '\\' && i + 1 < name.length() && name[i + 1] == '~')
        {
            shown += '~';
            // Steps over the escaped tilde, which the next round would otherwise take for the
            // separator.
            ++i;
            continue;
        }
        if (c == '~')
            return shown;
        shown += c;
    }
    return name;
}

wxArrayString ListBoxComponent::GetCalendars() const
{
    wxArrayString names;
    if (record)
        for (const CCalendarHandler* handler : record->handlers)
            if (handler)
                names.Add(handler->GetName());
    return names;
}

wxArrayString ListBoxComponent::GetCategories(bool bStored) const
{
    wxArrayString categories;
    if (!record)
        return categories;
    if (record->occurrence)
        categories = record->occurrence->categories;
    else if (record->component)
        CUtil::GetAllProperties(record->component, ICAL_CATEGORIES_PROPERTY, categories);
    if (bStored)
        return categories;
    // Translates this call's own copy, so the names kept in the record stay as stored.
    for (wxString& category : categories)
        category = wxGetTranslation(category);
    return categories;
}

wxArrayString ListBoxComponent::GetAlarmTexts() const
{
    wxArrayString texts;
    if (!record || !record->component)
        return texts;
    for (icalcomponent* alarm = icalcomponent_get_first_component(record->component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(record->component, ICAL_VALARM_COMPONENT))
    {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // A trigger before the start has a negative duration, so the sign is turned: -900 seconds
        // become 15 minutes. An alarm after the start gives a negative number, and odd seconds are
        // cut off.
        const int minutes = -(icaldurationtype_as_int(value.duration) / 60);
        texts.Add(CUtil::FormatMinutesToString(minutes, false));
    }
    return texts;
}

std::vector<wxDateTime> ListBoxComponent::GetAlarmTimes() const
{
    // Sized by the row's count, not by the computed alarms: with a count of 3 and two computed
    // alarms the third time stays invalid.
    std::vector<wxDateTime> times(alarmCount);
    if (record)
        for (size_t i = 0; i < times.size() && i < record->alarms.size(); ++i)
            times[i] = record->alarms[i]->alarm;
    return times;
}

wxString ListBoxComponent::GetFirstCalendar() const
{
    if (record && !record->handlers.empty() && record->handlers.front())
        return record->handlers.front()->GetName();
    return wxString();
}

wxString ListBoxComponent::GetFirstCategory() const
{
    // Translates just the one name needed, which spares a sort the work of building the whole list
    // for each row.
    if (record && record->occurrence)
        return record->occurrence->categories.empty() ? wxString()
                                                      : wxGetTranslation(record->occurrence->categories[0]);
    const wxArrayString categories = GetCategories();
    return categories.empty() ? wxString() : categories[0];
}

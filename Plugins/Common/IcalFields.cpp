/*
 * Reads and writes single iCalendar properties through libical. The readers take the first
 * property of a kind and give an empty result when the component, property or a value of the
 * fitting type is missing. The writers build the value, then the property, and hand it to the
 * component.
 */
#include "Plugins/Common/IcalFields.h"

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ScrubbedLog.h"

wxString CIcalFields::GetText(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = component ? icalcomponent_get_first_property(component, kind) : nullptr;
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    return value && icalvalue_isa(value) == ICAL_TEXT_VALUE ? CPluginHandler::ConvertString(icalvalue_get_text(value))
                                                            : wxString();
}

icaltimetype CIcalFields::GetTime(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = component ? icalcomponent_get_first_property(component, kind) : nullptr;
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    if (!value || (icalvalue_isa(value) != ICAL_DATE_VALUE && icalvalue_isa(value) != ICAL_DATETIME_VALUE))
        return icaltime_null_time();
    icaltimetype time = icalvalue_isa(value) == ICAL_DATE_VALUE ? icalvalue_get_date(value) : icalvalue_get_datetime(value);
    // The TZID only names a zone, so it is looked up among the application's zones. Without the
    // parameter the zone stays as libical read it.
    if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
        time.zone = Toskavelin_FindTimeZone(CPluginHandler::ConvertString(icalparameter_get_tzid(tzid)));
    return time;
}

void CIcalFields::AddText(icalcomponent* component, icalproperty_kind kind, const wxString& text)
{
    icalproperty* property = component ? icalproperty_new(kind) : nullptr;
    if (!property)
        return;
    // The property takes ownership of the value and the component that of the property, so nothing
    // is freed here.
    icalproperty_set_value(property, icalvalue_new_text(text.utf8_str()));
    icalcomponent_add_property(component, property);
}

void CIcalFields::AddTime(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time, bool tzid)
{
    icalproperty* property = component ? icalproperty_new(kind) : nullptr;
    if (!property)
        return;
    icalproperty_set_value(property, time.is_date ? icalvalue_new_date(time) : icalvalue_new_datetime(time));
    // Dates and times without a zone get no TZID, and UTC is recognised by libical's single UTC
    // zone object.
    if (tzid && !time.is_date && time.zone && time.zone != icaltimezone_get_utc_timezone())
    {
        const char* id = icaltimezone_get_tzid(const_cast<icaltimezone*>(time.zone));
        if (id && *id)
            icalproperty_add_parameter(property, icalparameter_new_tzid(id));
    }
    icalcomponent_add_property(component, property);
}

// Digits of "20240315" at 4 with count 2 gives 3. On a non-digit, value keeps what was read so far
// ("2x" leaves 2), so use it only after true. Up to nine digits fit an int.
bool CIcalFields::Digits(const wxString& text, size_t at, size_t count, int& value)
{
    if (at + count > text.length())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i)
    {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return true;
}

void CIcalFields::Log(CPluginHandler* handler, int level, const wxString& raw)
{
    CScrubbedLog::Write(handler, level, raw);
}

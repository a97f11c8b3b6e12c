#include "Application/Model/Util.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <initializer_list>
#include <locale>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <libical/ical.h>
#include <lua.hpp>
#include <ossp/uuid.h>
#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/uri.h>
#include <zlib.h>

#include "Application/Core/base64.h"
#include "Application/Core/Cipher.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Settings/ConfigBase.h"


// ---- iCalendar property helpers ---------------------------------------------------------

namespace
{
// The value of a property rendered as iCalendar text; false when it has none.
bool PropertyText(icalproperty* pProperty, wxString& strValue)
{
    // A text value as the user wrote it: the value's string form keeps the file's escapes
    // ("\\," for a comma), which a later write would escape once more.
    icalvalue* pValue = icalproperty_get_value(pProperty);
    if (pValue && icalvalue_isa(pValue) == ICAL_TEXT_VALUE)
    {
        const char* plain = icalvalue_get_text(pValue);
        if (!plain)
            return false;
        strValue = CUtil::ConvertString(plain);
        return true;
    }
    char* text = icalproperty_get_value_as_string_r(pProperty);
    if (!text)
        return false;
    strValue = CUtil::ConvertString(text);
    icalmemory_free_buffer(text);
    return true;
}

icalproperty* NewTextProperty(icalproperty_kind kind, const wxString& strValue)
{
    icalproperty* pProperty = icalproperty_new(kind);
    icalproperty_set_value(pProperty, icalvalue_new_text(strValue.utf8_str().data()));
    return pProperty;
}

// Moves the DATE-TIME value of the first property of the kind by the duration. Missing,
// null, invalid and DATE values stay. On a move, the weekdays (1 Sunday to 7 Saturday) of
// the old and the new value are given back.
bool MoveTime(icalcomponent* pIcalComponent, icalproperty_kind kind, icaldurationtype duration, int& oldWeekday,
              int& newWeekday)
{
    icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind);
    if (!pProperty)
        return false;
    icalvalue* pValue = icalproperty_get_value(pProperty);
    if (!pValue || icalvalue_isa(pValue) != ICAL_DATETIME_VALUE)
        return false;
    const icaltimetype before = icalvalue_get_datetime(pValue);
    if (icaltime_is_null_time(before) || !icaltime_is_valid_time(before) || before.is_date)
        return false;
    const icaltimetype after = icaltime_add(before, duration);
    // The value is replaced in the property, so its TZID parameter stays as written even when
    // its zone is not one that libical can look up.
    icalproperty_set_value(pProperty, icalvalue_new_datetime(after));
    oldWeekday = icaltime_day_of_week(before);
    newWeekday = icaltime_day_of_week(after);
    return true;
}
}   // namespace

bool CUtil::HasProperty(icalcomponent* pIcalComponent, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(pIcalComponent, kind) != nullptr;
}

bool CUtil::GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxString& strValue)
{
    icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind);
    return pProperty && PropertyText(pProperty, strValue);
}

bool CUtil::GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, int& iValue)
{
    icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind);
    if (!pProperty)
        return false;
    icalvalue* pValue = icalproperty_get_value(pProperty);
    if (!pValue || icalvalue_isa(pValue) != ICAL_INTEGER_VALUE)
        return false;   // a damaged file can give any kind of value
    iValue = icalvalue_get_integer(pValue);
    return true;
}

void CUtil::GetAllProperties(icalcomponent* pIcalComponent, icalproperty_kind kind, wxArrayString& strValues)
{
    strValues.clear();
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, kind))
    {
        icalvalue* pValue = icalproperty_get_value(pProperty);
        const char* text = pValue && icalvalue_isa(pValue) == ICAL_TEXT_VALUE ? icalvalue_get_text(pValue) : nullptr;
        if (text)
            strValues.Add(ConvertString(text));
    }
}

bool CUtil::GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime& dtValue,
                        icaltimezone* timezone)
{
    // Only DATE and DATE-TIME values are read: a PERIOD or a damaged value counts as none.
    icaltimetype time;
    if (!CTimeConverter::GetValueTime(icalcomponent_get_first_property(pIcalComponent, kind), time))
        return false;
    dtValue = CTimeConverter::DateTimeFromIcalTime(time, timezone);
    return dtValue.IsValid();
}

void CUtil::GetAllProperties(icalcomponent* pIcalComponent, icalproperty_kind kind, CDateArray& dtValues,
                             icaltimezone* timezone)
{
    dtValues.clear();
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, kind))
    {
        icaltimetype time;
        if (!CTimeConverter::GetValueTime(pProperty, time))
            continue;
        const wxDateTime value = CTimeConverter::DateTimeFromIcalTime(time, timezone);
        if (value.IsValid())
            dtValues.push_back(value);
    }
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime* pDateValue, bool bIsDate,
                        icaltimezone* timezone)
{
    RemoveProperty(pIcalComponent, kind);
    if (!pDateValue || !pDateValue->IsValid())
        return;
    icalproperty* pProperty = icalproperty_new(kind);
    if (bIsDate)
        icalproperty_set_value(pProperty, icalvalue_new_date(CTimeConverter::IcalTimeFromDateTime(*pDateValue, true, timezone)));
    else
    {
        icalproperty_set_value(pProperty,
                               icalvalue_new_datetime(CTimeConverter::IcalTimeFromDateTime(*pDateValue, false, timezone)));
        const char* tzid = timezone ? icaltimezone_get_tzid(timezone) : nullptr;
        if (tzid && *tzid)
            icalproperty_add_parameter(pProperty, icalparameter_new_tzid(tzid));
    }
    icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, const wxString& strValue)
{
    RemoveProperty(pIcalComponent, kind);
    if (strValue.empty())
        return;
    const wxScopedCharBuffer utf8 = strValue.utf8_str();
    icalproperty* pProperty = nullptr;
    if (kind == ICAL_URL_PROPERTY)
        pProperty = icalproperty_new_url(utf8.data());
    else if (kind == ICAL_ATTACH_PROPERTY)
    {
        icalattach* pAttach = icalattach_new_from_url(utf8.data());
        pProperty = icalproperty_new_attach(pAttach);
        icalattach_unref(pAttach);   // the property holds its own reference
    }
    else
        pProperty = NewTextProperty(kind, strValue);
    if (pProperty)
        icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, int* pIntValue)
{
    RemoveProperty(pIcalComponent, kind);
    if (!pIntValue)
        return;
    icalproperty* pProperty = icalproperty_new(kind);
    icalproperty_set_value(pProperty, icalvalue_new_integer(*pIntValue));
    icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxArrayString& arrayValues)
{
    RemoveProperty(pIcalComponent, kind);
    for (const wxString& value : arrayValues)
    {
        if (!value.empty())
            icalcomponent_add_property(pIcalComponent, NewTextProperty(kind, value));
    }
}

void CUtil::RemoveProperty(icalcomponent* pIcalComponent, icalproperty_kind kind)
{
    while (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind))
    {
        icalcomponent_remove_property(pIcalComponent, pProperty);
        icalproperty_free(pProperty);
    }
}

icalproperty* CUtil::GetFirstXProperty(icalcomponent* pIcalComponent, const char* pPropertyName)
{
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, ICAL_X_PROPERTY); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(pProperty);
        if (name && std::strcmp(name, pPropertyName) == 0)
            return pProperty;
    }
    return nullptr;
}

wxString CUtil::GetXProperty(icalcomponent* pIcalComponent, const char* szProperty)
{
    return GetXPropertyText(GetFirstXProperty(pIcalComponent, szProperty));
}

wxString CUtil::GetXPropertyText(icalproperty* pProperty)
{
    icalvalue* pValue = pProperty ? icalproperty_get_value(pProperty) : nullptr;
    if (!pValue)
        return wxString();
    // A parsed X- property usually holds an X value; one written with VALUE=TEXT a text.
    const char* text = icalvalue_isa(pValue) == ICAL_TEXT_VALUE ? icalvalue_get_text(pValue) : icalvalue_get_x(pValue);
    if (text)
        return ConvertString(text);
    wxString rendered;
    return PropertyText(pProperty, rendered) ? rendered : wxString();
}

void CUtil::SetXProperty(icalcomponent* pIcalComponent, const char* szProperty, const wxString& strValue)
{
    RemoveXProperty(pIcalComponent, szProperty);
    icalproperty* pProperty = icalproperty_new_x(strValue.utf8_str().data());
    icalproperty_set_x_name(pProperty, szProperty);
    icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::RemoveXProperty(icalcomponent* pIcalComponent, const char* szProperty)
{
    // Collected first: removing while walking would move the component's own iterator.
    std::vector<icalproperty*> matches;
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, ICAL_X_PROPERTY); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(pProperty);
        if (name && std::strcmp(name, szProperty) == 0)
            matches.push_back(pProperty);
    }
    for (icalproperty* pProperty : matches)
    {
        icalcomponent_remove_property(pIcalComponent, pProperty);
        icalproperty_free(pProperty);
    }
}

bool CUtil::TestProperty(icalproperty* pProperty)
{
    // A rule is not written out to be tested (a recurring alarm asks at every flush): its
    // text begins with its frequency, and a rule without one writes nothing.
    icalvalue* value = pProperty ? icalproperty_get_value(pProperty) : nullptr;
    if (value && icalvalue_isa(value) == ICAL_RECUR_VALUE)
        return icalvalue_get_recur(value).freq != ICAL_NO_RECURRENCE;
    wxString text;
    return pProperty && PropertyText(pProperty, text) && !text.empty();
}

const char* CUtil::GetPlainGUID(icalcomponent* pIcalComponent)
{
    // A text without the characters that text escaping changes (, ; \ and the control
    // characters \b \n \f \r) is that text itself, and is taken without rendering it again:
    // every item the store stages asks for its UID.
    icalproperty* property = pIcalComponent ? icalcomponent_get_first_property(pIcalComponent, ICAL_UID_PROPERTY) : nullptr;
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    if (!value || icalvalue_isa(value) != ICAL_TEXT_VALUE)
        return nullptr;
    const char* text = icalvalue_get_text(value);
    return text && !std::strpbrk(text, ",;\\\b\n\f\r") ? text : nullptr;
}

wxString CUtil::GetGUID(icalcomponent* pIcalComponent)
{
    // The UID as iCalendar text.
    if (const char* text = GetPlainGUID(pIcalComponent))
        return ConvertString(text);
    wxString guid;
    if (!GetProperty(pIcalComponent, ICAL_UID_PROPERTY, guid))
        return wxString();
    return guid;
}

namespace
{
// One generator per thread: making the object seeds its random source and reads the node id,
// which costs far more than making a UUID with it.
struct CUuidGenerator
{
    uuid_t* uuid = nullptr;
    CUuidGenerator()
    {
        if (uuid_create(&uuid) != UUID_RC_OK)
            uuid = nullptr;
    }
    ~CUuidGenerator()
    {
        if (uuid)
            uuid_destroy(uuid);
    }
    CUuidGenerator(const CUuidGenerator&) = delete;
    CUuidGenerator& operator=(const CUuidGenerator&) = delete;
};
}   // namespace

wxString CUtil::CreateGUID()
{
    thread_local CUuidGenerator generator;
    uuid_t* pUuid = generator.uuid;
    if (!pUuid)
    {
        CLog::Error("Failed to create a UUID object.");
        return wxString();
    }
    void* data = nullptr;
    size_t length = 0;
    const bool made = uuid_make(pUuid, UUID_MAKE_V1) == UUID_RC_OK &&
                      uuid_export(pUuid, UUID_FMT_BIN, &data, &length) == UUID_RC_OK && data &&
                      length == UUID_LEN_BIN;
    wxString guid;
    if (made)
    {
        // Written digit by digit: every item copy of a layout takes a GUID, and the formatted
        // print of sixteen numbers cost more than all the rest of a busy week's layout.
        static const char c_Hex[] = "0123456789abcdef";
        const unsigned char* b = static_cast<const unsigned char*>(data);
        char text[37];
        size_t at = 0;
        for (size_t i = 0; i < UUID_LEN_BIN; ++i)
        {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                text[at++] = '-';
            text[at++] = c_Hex[b[i] >> 4];
            text[at++] = c_Hex[b[i] & 0xF];
        }
        text[at] = 0;
        guid = wxString::FromAscii(text, at);
    }
    else
        CLog::Error("Failed to make a time-based UUID.");
    std::free(data);
    return guid;
}

wxString CUtil::GetBriefText(icalcomponent* pIcalComponent, bool bForMenu, bool bStripLinks)
{
    if (!pIcalComponent)
        return wxString();
    return GetBriefText(icalcomponent_get_first_property(pIcalComponent, ICAL_SUMMARY_PROPERTY),
                        icalcomponent_get_first_property(pIcalComponent, ICAL_DESCRIPTION_PROPERTY), bForMenu,
                        bStripLinks);
}

wxString CUtil::GetBriefText(icalproperty* pSummary, icalproperty* pDescription, bool bForMenu, bool bStripLinks)
{
    wxString text = pSummary ? ConvertString(icalproperty_get_summary(pSummary)) : wxString();
    bool limit = bForMenu;
    if (text.empty())
    {
        text = pDescription ? ConvertString(icalproperty_get_description(pDescription)) : wxString();
        limit = true;
    }
    if (bStripLinks)
        CleanText(text, false);
    if (limit && text.length() > 100)
        text = text.Left(97) + "...";
    if (bForMenu)
        text.Replace("&", "&&");
    return text;
}

bool CUtil::IsReadOnly(icalcomponent* pIcalComponent, wxWindow* pParent, bool bSilent)
{
    (void)pParent;
    if (!pIcalComponent)
        return false;
    // Only "1" marks the item (sources and the exception handling write it); "0", "yes" or an
    // empty value leave it writable.
    if (GetXProperty(pIcalComponent, "X-TOSKAVELIN-READONLY").CmpNoCase("1") != 0)
        return false;
    if (!bSilent)
    {
        const bool isEvent = icalcomponent_isa(pIcalComponent) == ICAL_VEVENT_COMPONENT;
        const wxString title = isEvent ? _("This is a read only event.") : _("This is a read only task.");
        const wxString message = isEvent ? _("It's not possible to edit this event with Toskavelin.")
                                         : _("It's not possible to edit this task with Toskavelin.");
        (void)ShowUserMessage(USER_MESSAGE_WARNING, title, message);
    }
    return true;
}

void CUtil::AddTimeOffset(icalcomponent* pIcalComponent, int offset)
{
    const icaldurationtype duration = icaldurationtype_from_int(offset * 60);
    const bool isEvent = icalcomponent_isa(pIcalComponent) == ICAL_VEVENT_COMPONENT;
    int shift = 0;
    int oldWeekday = 0;
    int newWeekday = 0;

    if (MoveTime(pIcalComponent, ICAL_DTSTART_PROPERTY, duration, oldWeekday, newWeekday) && isEvent)
        shift = (newWeekday - oldWeekday + 7) % 7;
    if (isEvent)
        (void)MoveTime(pIcalComponent, ICAL_DTEND_PROPERTY, duration, oldWeekday, newWeekday);
    else if (MoveTime(pIcalComponent, ICAL_DUE_PROPERTY, duration, oldWeekday, newWeekday))
        shift = (newWeekday - oldWeekday + 7) % 7;
    if (shift == 0)
        return;

    // Plain weekdays follow the start across midnight; positioned ones (2MO, -1FR) stay.
    for (icalproperty* pRule = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY); pRule;
         pRule = icalcomponent_get_next_property(pIcalComponent, ICAL_RRULE_PROPERTY))
    {
        icalrecurrencetype rule = icalproperty_get_rrule(pRule);
        bool changed = false;
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                continue;
            const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]);
            rule.by_day[i] = static_cast<short>(((weekday - 1 + shift) % 7) + 1);
            changed = true;
        }
        if (changed)
            icalproperty_set_rrule(pRule, rule);
    }
}

void CUtil::DumpEvent(icalcomponent* pIcalComponent)
{
    char* text = icalcomponent_as_ical_string_r(pIcalComponent);
    if (!text)
        return;
    CLog::Debug(ConvertString(text));
    icalmemory_free_buffer(text);
}

bool CUtil::IsUTC(icaltimezone* zone)
{
    if (!zone)
        return false;
    if (zone == icaltimezone_get_utc_timezone())
        return true;
    const char* tzid = icaltimezone_get_tzid(zone);
    return tzid && strcasecmp(tzid, "UTC") == 0;
}

int CUtil::GetTruncatedJDN(int day, int mon, int year)
{
    const bool early = mon < 2;   // January and February count with the year before
    const int y = year + 4800 - (early ? 1 : 0);
    const int m = early ? mon + 10 : mon - 2;
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (m * 153 + 2) / 5 + day - 32046;
}


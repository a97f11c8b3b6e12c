#include "Application/Model/AlarmManager.h"

#include <algorithm>
#include <cstring>

#include <libical/ical.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
const char c_SnoozeGroup[] = "AlarmSnoozeTimes";
const char c_DismissGroup[] = "AlarmDismissTimes";
const char c_LastAckProperty[] = "X-TOSKAVELIN-LASTALARMACK";
const char c_MozillaAckProperty[] = "X-MOZ-LASTACK";

// Seconds of 10000-01-01 00:00 UTC: a stored time at or beyond it is not a time.
constexpr long long c_MaxStoredSeconds = 253402300800LL;
// HideFromAlarmAfterDays beyond a century means "never hide".
constexpr int c_MaxHideDays = 36500;

// The UID under which an item's times are kept: white space at its end does not count.
wxString TimeKey(icalcomponent* component)
{
    return CUtil::GetGUID(component).Trim(true);
}

// An acknowledgement property as a libical time: its text parsed as an iCalendar date-time,
// or, when it has no text, a date-time value it carries. Null for none or for text that is
// not a date-time.
icaltimetype AckTime(icalproperty* property)
{
    if (!property)
        return icaltime_null_time();
    const wxString text = CUtil::GetXPropertyText(property).Trim(true).Trim(false);
    icaltimetype time = icaltime_null_time();
    if (!text.empty())
    {
        // Only the characters of an iCalendar date-time are handed to the parser.
        if (text.length() <= 16 && text.find_first_not_of("0123456789TZ") == wxString::npos)
            time = icaltime_from_string(text.utf8_str().data());
        icalerror_clear_errno();
    }
    else if (icalvalue* value = icalproperty_get_value(property))
    {
        if (icalvalue_isa(value) == ICAL_DATETIME_VALUE)
            time = icalvalue_get_datetime(value);
    }
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return icaltime_null_time();
    return time;
}

// The first X-TOSKAVELIN-LASTALARMACK and the first X-MOZ-LASTACK of a component, found in
// one walk over its X- properties (asked for every item with an alarm the store files).
struct AckProperties
{
    icalproperty* own = nullptr;
    icalproperty* mozilla = nullptr;
};

AckProperties FindAckProperties(icalcomponent* component)
{
    AckProperties found;
    if (!component)
        return found;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY);
         property && !(found.own && found.mozilla);
         property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(property);
        if (!name)
            continue;
        if (!found.own && std::strcmp(name, c_LastAckProperty) == 0)
            found.own = property;
        else if (!found.mozilla && std::strcmp(name, c_MozillaAckProperty) == 0)
            found.mozilla = property;
    }
    return found;
}

wxDateTime FromSeconds(long long seconds)
{
    return wxDateTime(wxLongLong(seconds) * 1000);
}

long long ToSeconds(const wxDateTime& time)
{
    return (time.GetValue() / 1000).GetValue();
}

// One group of the file into the map: UID -> time; values that are not a positive number of
// seconds give an invalid time.
void LoadGroup(wxFileConfig& file, const wxString& group, CDateTimeMap& map)
{
    file.SetPath("/" + group);
    wxString key;
    long index = 0;
    for (bool more = file.GetFirstEntry(key, index); more; more = file.GetNextEntry(key, index))
    {
        long long seconds = 0;
        wxString text;
        if (!file.Read(key, &text) || !text.Trim(true).Trim(false).ToLongLong(&seconds))
            seconds = 0;
        wxDateTime time;
        if (seconds > 0 && seconds < c_MaxStoredSeconds)
            time = FromSeconds(seconds);
        else
            CLog::WarningArgs("Alarms file: the time \"%s\" of %s in [%s] is not a time", text, key, group);
        map[CUtil::DecodeForIni(key)] = time;
    }
    file.SetPath("/");
}
}   // namespace

CAlarmManager::CAlarmManager(const wxString& settingsFolder, const CConfig* pConfig)
    : m_SettingsFolder(settingsFolder), m_pConfig(pConfig)
{
}

CAlarmManager::~CAlarmManager()
{
    Clear();
}

void CAlarmManager::Clear()
{
    m_AlarmDismissTimes.clear();
    m_AlarmSnoozeTimes.clear();
    m_pFileConfig.reset();
}

wxString CAlarmManager::GetFilePath() const
{
    if (m_SettingsFolder.empty())
        return wxString();
    return wxFileName(m_SettingsFolder, "alarms", "ini").GetFullPath();
}

void CAlarmManager::ReloadAlarms()
{
    Clear();
    const wxString path = GetFilePath();
    if (path.empty())
        return;
    CLog::MessageArgs("Alarms file: %s", path);
    m_pFileConfig.reset(CConfig::CreateFileConfig(path));
    LoadGroup(*m_pFileConfig, c_SnoozeGroup, m_AlarmSnoozeTimes);
    LoadGroup(*m_pFileConfig, c_DismissGroup, m_AlarmDismissTimes);
}

const CConfig& CAlarmManager::Settings() const
{
    // Settings objects hold their defaults until they are loaded.
    static const CConfig defaults(false);
    return m_pConfig ? *m_pConfig : defaults;
}

int CAlarmManager::GetHideFromAlarmAfterDays() const
{
    return std::clamp(static_cast<int>(Settings().HideFromAlarmAfterDays), 0, c_MaxHideDays);
}

bool CAlarmManager::GetSupportMozillaAlarms() const
{
    return Settings().AlarmSupportMozillaAlarms.Get(wxString(), wxString());
}

wxDateTime CAlarmManager::GetItemDismissTime(CalendarComponent* pComponent, bool bMozilla)
{
    if (!pComponent || !pComponent->component)
        return wxDateTime();
    icalcomponent* item = pComponent->component;
    const AckProperties found = FindAckProperties(item);
    icaltimetype ack = AckTime(found.own);
    if (icaltime_is_null_time(ack) && bMozilla)
    {
        ack = AckTime(found.mozilla);
        if (icaltime_is_null_time(ack))
            ack = AckTime(FindAckProperties(icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT)).mozilla);
    }
    if (icaltime_is_null_time(ack))
        return wxDateTime();
    return CTimeConverter::DateTimeFromIcalTime(ack, CTimeConverter::FindTimeZone(pComponent));
}

wxDateTime CAlarmManager::GetAlarmDismissTime(CalendarComponent* pComponent) const
{
    if (!pComponent || !pComponent->component)
        return wxDateTime();
    const wxDateTime item = GetItemDismissTime(pComponent, GetSupportMozillaAlarms());
    // Most users never dismissed anything: the item's UID is then not needed.
    const wxDateTime file = m_AlarmDismissTimes.empty()
                                ? wxDateTime()
                                : GetAlarmTime(TimeKey(pComponent->component), m_AlarmDismissTimes);
    if (!item.IsValid())
        return file;
    return file.IsValid() && file > item ? file : item;
}

bool CAlarmManager::SetAlarmDismissTime(wxDateTime time, icalcomponent* pIcalComponent, icaltimezone* timezone)
{
    if (!pIcalComponent)
        return false;
    if (time.IsValid())
    {
        const icaltimetype ack = CTimeConverter::IcalTimeFromDateTime(time, false, timezone);
        const wxString text = CUtil::ConvertString(icaltime_as_ical_string(ack));
        CUtil::SetXProperty(pIcalComponent, c_LastAckProperty, text);
        if (GetSupportMozillaAlarms())
            CUtil::SetXProperty(pIcalComponent, c_MozillaAckProperty, text);
    }
    else
    {
        // Every copy goes, also the one another program keeps in the first VALARM, so that
        // nothing read afterwards still holds the cleared dismissal.
        CUtil::RemoveXProperty(pIcalComponent, c_LastAckProperty);
        CUtil::RemoveXProperty(pIcalComponent, c_MozillaAckProperty);
        if (icalcomponent* alarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT))
            CUtil::RemoveXProperty(alarm, c_MozillaAckProperty);
    }

    CUtil::RemoveProperty(pIcalComponent, ICAL_LASTMODIFIED_PROPERTY);
    const icaltimetype now = icaltime_from_timet_with_zone(static_cast<time_t>(CClock::NowSeconds()), 0,
                                                           icaltimezone_get_utc_timezone());
    icalcomponent_add_property(pIcalComponent, icalproperty_new_lastmodified(now));

    return SetAlarmTime(time, TimeKey(pIcalComponent), m_AlarmDismissTimes, c_DismissGroup);
}

wxDateTime CAlarmManager::GetAlarmSnoozeTime(const wxString& strGUID) const
{
    return GetAlarmTime(strGUID, m_AlarmSnoozeTimes);
}

bool CAlarmManager::SetAlarmSnoozeTime(wxDateTime time, const wxString& strGUID)
{
    return SetAlarmTime(time, strGUID, m_AlarmSnoozeTimes, c_SnoozeGroup);
}

wxDateTime CAlarmManager::GetAlarmTime(const wxString& strGUID, const CDateTimeMap& alarmMap)
{
    const auto found = alarmMap.find(strGUID);
    return found == alarmMap.end() ? wxDateTime() : found->second;
}

bool CAlarmManager::SetAlarmTime(wxDateTime time, const wxString& strGUID, CDateTimeMap& alarmMap,
                                 const wxString& strPath)
{
    alarmMap[strGUID] = time;
    if (!m_pFileConfig)
    {
        CLog::DebugArgs("Alarm time of %s kept in memory only: the alarms file is not open", strGUID);
        return false;
    }
    if (strGUID.empty())
        return false;   // the file cannot hold an entry without a name

    const wxString key = CUtil::EncodeForIni(strGUID);
    m_pFileConfig->SetPath("/" + strPath);
    if (time.IsValid())
        m_pFileConfig->Write(key, wxString::Format("%lld", ToSeconds(time)));
    else
        m_pFileConfig->DeleteEntry(key, true);   // the group goes with its last entry
    m_pFileConfig->SetPath("/");

    if (!WriteFile())
    {
        CLog::ErrorArgs("Cannot write the alarms file %s", GetFilePath());
        return false;
    }
    return true;
}

bool CAlarmManager::WriteFile()
{
    return CConfig::SaveFileConfig(*m_pFileConfig, GetFilePath());
}

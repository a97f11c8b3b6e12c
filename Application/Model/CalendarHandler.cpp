/*
 * Supplies the neutral base behaviour of a calendar source, plus the helpers that read settings
 * rows. Most virtual operations here do nothing and return false, null or an empty value, so a
 * derived source overrides just what it supports. State is limited to the common option fields,
 * which DuplicateData carries from one handler to another. The tuple helpers share one splitter
 * and fall back to the whole entry when it refuses.
 */
#include "Application/Model/CalendarHandler.h"

const wxString CalendarHandlerSetting::c_TupleSeparator = "||";

namespace
{
// Splits a tuple-list entry at the separator; true only for exactly two parts.
bool SplitTuple(const wxString& entry, wxString& label, wxString& value)
{
    // For "Home||42" first is 4 and rest is 6, giving the label "Home" and the value "42".
    const size_t first = entry.find(CalendarHandlerSetting::c_TupleSeparator);
    if (first == wxString::npos)
        return false;
    const size_t rest = first + CalendarHandlerSetting::c_TupleSeparator.length();
    // The search resumes behind the first separator, so "a||b||c" is refused, while "a|||b" still
    // splits into "a" and "|b".
    if (entry.find(CalendarHandlerSetting::c_TupleSeparator, rest) != wxString::npos)
        return false;
    label = entry.Left(first);
    value = entry.Mid(rest);
    return true;
}
}   // namespace

wxString CalendarHandlerSetting::GetTupleLabel(const wxString& entry)
{
    wxString label, value;
    // An entry that starts with the separator does split, so its label is empty rather than the
    // whole entry.
    return SplitTuple(entry, label, value) ? label : entry;
}

wxString CalendarHandlerSetting::GetTupleValue(const wxString& entry)
{
    wxString label, value;
    return SplitTuple(entry, label, value) ? value : entry;
}

int CalendarHandlerSetting::Count(CalendarHandlerSetting* const* rows)
{
    int count = 0;
    // The terminating null is not counted: two rows followed by null give 2. An array without that
    // null would be read past its end.
    if (rows)
        while (rows[count])
            ++count;
    return count;
}

CCalendarHandler::CCalendarHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : m_Config(config), m_Name(name), m_Plugin(plugin)
{
}

CCalendarHandler::~CCalendarHandler() = default;

CCalendarHandler* CCalendarHandler::Duplicate()
{
    return nullptr;
}

void CCalendarHandler::Initialize(void*)
{
}

void CCalendarHandler::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
}

wxString CCalendarHandler::GetOfflineCopy()
{
    return wxString();
}

bool CCalendarHandler::Read()
{
    return false;
}

bool CCalendarHandler::Write(const CIcalComponentArray&)
{
    return false;
}

bool CCalendarHandler::Remove(const CIcalComponentArray&)
{
    return false;
}

bool CCalendarHandler::Import(CIcalComponentArray&, const wxString&)
{
    return false;
}

bool CCalendarHandler::CanImport(const wxString&)
{
    return false;
}

bool CCalendarHandler::Export(const CIcalComponentArray&, const wxString&)
{
    return false;
}

bool CCalendarHandler::SaveAttachment(const wxString&, const wxString&)
{
    return false;
}

wxString CCalendarHandler::GetImportString()
{
    return wxString();
}

wxString CCalendarHandler::GetExportString()
{
    return wxString();
}

CalendarHandlerSetting** CCalendarHandler::GetSettings(bool)
{
    return nullptr;
}

void CCalendarHandler::SetSettings(CalendarHandlerSetting**)
{
}

void CCalendarHandler::InitSettings(CalendarHandlerSetting**)
{
}

bool CCalendarHandler::SettingsChanged(CalendarHandlerSetting**, const wxString&)
{
    return false;
}

wxString CCalendarHandler::GetBackupFile()
{
    return wxString();
}

wxString CCalendarHandler::GetWizardDescription()
{
    return wxString();
}

wxConfigBase* CCalendarHandler::GetConfig()
{
    return m_Config;
}

wxString CCalendarHandler::GetSuggestedName()
{
    return wxString();
}

wxString CCalendarHandler::GetWizardButtonText()
{
    return wxString();
}

void CCalendarHandler::SetAuthCode(const wxString&)
{
}

bool CCalendarHandler::RunPreSettingsAction(bool, wxWindow*)
{
    // Unlike the other defaults this one must be true, because false would stop the settings
    // action.
    return true;
}

std::vector<int> CCalendarHandler::RunSettingsAction(wxString&, wxString&)
{
    return std::vector<int>();
}

void CCalendarHandler::CancelSettingsAction()
{
}

bool CCalendarHandler::IsValidCalendar(int handlerFlags, int checkFlags)
{
    // With handlerFlags 6, checkFlags 2 passes but 3 fails, since bit 1 is missing. A checkFlags
    // of 0 passes for any handler.
    return (handlerFlags & checkFlags) == checkFlags;
}

// Copies base fields only, so a derived class has to carry over its own data. m_Temporary is left
// out, and the target keeps its own value.
void CCalendarHandler::DuplicateData(const CCalendarHandler* other)
{
    if (!other || other == this)
        return;
    m_Config = other->m_Config;
    m_Name = other->m_Name;
    m_Plugin = other->m_Plugin;
    m_Enabled = other->m_Enabled;
    // An atomic cannot be copy-assigned, hence the explicit load.
    m_ReadOnly = other->m_ReadOnly.load();
    m_VisualCategory = other->m_VisualCategory;
    m_SuppressAlarms = other->m_SuppressAlarms;
    m_DefaultAlarm = other->m_DefaultAlarm;
    m_TimeOffset = other->m_TimeOffset;
    m_TimeZone = other->m_TimeZone;
}

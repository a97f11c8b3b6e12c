#include "Application/Settings/ConfigBase.h"

#include <climits>

#include <wx/config.h>

#include "Application/Core/Log.h"

namespace
{
// A whole decimal number within int range, spaces around it allowed.
bool ParseInt(wxString text, int& value)
{
    text.Trim(true).Trim(false);
    long number = 0;
    if (text.empty() || !text.ToLong(&number) || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

void LogUnreadable(const wxString& key, const wxString& text, const wxString& fallback)
{
    CLog::WarningArgs("The setting \"%s\" has the unreadable value \"%s\"; using %s", key, text,
                      fallback);
}
}   // namespace

bool CConfigBase::ReadValue(wxConfigBase* config, const wxString& key, int& value, int fallback)
{
    wxString text;
    // Read as text: the toolkit's own integer read asserts on values beyond int.
    if (!config->Read(key, &text))
    {
        value = fallback;
        return false;
    }
    if (!ParseInt(text, value))
    {
        LogUnreadable(key, text, ValueToText(fallback));
        value = fallback;
        return false;
    }
    return true;
}

bool CConfigBase::ReadValue(wxConfigBase* config, const wxString& key, bool& value, bool fallback)
{
    // Stored as an integer: anything but 0 is true.
    int number = 0;
    const bool read = ReadValue(config, key, number, fallback ? 1 : 0);
    value = number != 0;
    return read;
}

bool CConfigBase::ReadValue(wxConfigBase* config, const wxString& key, wxString& value,
                            const wxString& fallback)
{
    wxString text;
    if (!config->Read(key, &text, fallback))
    {
        value = fallback;
        return false;
    }
    value = text;
    return true;
}

void CConfigBase::WriteValue(wxConfigBase* config, const wxString& key, int value)
{
    config->Write(key, static_cast<long>(value));
}

void CConfigBase::WriteValue(wxConfigBase* config, const wxString& key, bool value)
{
    config->Write(key, static_cast<long>(value ? 1 : 0));
}

void CConfigBase::WriteValue(wxConfigBase* config, const wxString& key, const wxString& value)
{
    config->Write(key, value);
}

wxString CConfigBase::ValueToText(int value)
{
    return wxString::Format("%d", value);
}

wxString CConfigBase::ValueToText(bool value)
{
    return value ? "1" : "0";
}

wxString CConfigBase::GroupName(const wxString& name)
{
    // A "/" would open a sub-group: it is written as "_#FS#_".
    wxString result = name;
    result.Replace("/", "_#FS#_");
    return result;
}

wxString CConfigBase::NameOfGroup(const wxString& group)
{
    wxString result = group;
    result.Replace("_#FS#_", "/");
    return result;
}

CConfigPathKeeper::CConfigPathKeeper(wxConfigBase* config)
    : m_Config(config), m_Path(config->GetPath())
{
}

CConfigPathKeeper::~CConfigPathKeeper()
{
    // An absolute path: it holds whether or not the groups between were deleted meanwhile.
    m_Config->SetPath(m_Path.empty() ? wxString("/") : m_Path);
}

#include "SourceApiRecorder.h"

#include <atomic>
#include <utility>

#include <libical/ical.h>
#include <openssl/evp.h>
#include <wx/buffer.h>
#include <wx/filename.h>

#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"

namespace
{
std::atomic<CSourceApiRecorder*> c_Active{nullptr};
std::atomic<unsigned long long> c_GuidCounter{0};

wxString Utf8(const char* bytes)
{
    return bytes ? wxString::FromUTF8(bytes) : wxString();
}

wxString Hex(const std::string& bytes)
{
    wxString text;
    for (unsigned char c : bytes)
        text += wxString::Format("%02x", static_cast<unsigned int>(c));
    return text;
}

bool Unhex(const wxString& text, std::string& bytes)
{
    if (text.length() % 2)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.length(); i += 2)
    {
        unsigned long value = 0;
        if (!text.Mid(i, 2).ToULong(&value, 16))
            return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

const wxString c_StoredPrefix = "rs:";   // the stored-password form's own prefix

// A zone by location, then by TZID, then by the last two parts of a path-like TZID.
icaltimezone* FindZone(const wxString& name)
{
    if (name.empty())
        return nullptr;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name.utf8_str()))
        return zone;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(name.utf8_str()))
        return zone;
    const size_t last = name.rfind('/');
    if (last != wxString::npos && last > 0)
    {
        const size_t before = name.rfind('/', last - 1);
        if (before != wxString::npos)
            return icaltimezone_get_builtin_timezone(name.Mid(before + 1).utf8_str());
    }
    return nullptr;
}
}   // namespace

CSourceApiRecorder::CSourceApiRecorder()
{
    c_Active = this;
}

CSourceApiRecorder::~CSourceApiRecorder()
{
    c_Active = nullptr;
}

CSourceApiRecorder* CSourceApiRecorder::Active()
{
    return c_Active;
}

#define TOSK_RECORDED_LIST(Type, Name, Member)      \
    std::vector<Type> CSourceApiRecorder::Name()    \
    {                                               \
        std::lock_guard<std::mutex> lock(m_Mutex);  \
        return Member;                              \
    }
TOSK_RECORDED_LIST(CSourceApiRecorder::Component, AddedComponents, m_Added)
TOSK_RECORDED_LIST(CSourceApiRecorder::Component, RemovedComponents, m_Removed)
TOSK_RECORDED_LIST(CSourceApiRecorder::Expected, ExpectedCounts, m_Expected)
TOSK_RECORDED_LIST(wxString, TimeZones, m_TimeZones)
TOSK_RECORDED_LIST(CSourceApiRecorder::Message, Messages, m_Messages)
TOSK_RECORDED_LIST(wxString, Reloads, m_Reloads)
TOSK_RECORDED_LIST(CSourceApiRecorder::Setting, Settings, m_Settings)
TOSK_RECORDED_LIST(CSourceApiRecorder::TrayStatus, TrayStatuses, m_TrayStatuses)
TOSK_RECORDED_LIST(CSourceApiRecorder::Written, WrittenReports, m_Written)
TOSK_RECORDED_LIST(CSourceApiRecorder::LogLine, LogLines, m_LogLines)
TOSK_RECORDED_LIST(CSourceApiRecorder::Problem, Problems, m_Problems)
TOSK_RECORDED_LIST(wxString, AuthenticateUrls, m_AuthenticateUrls)
TOSK_RECORDED_LIST(wxString, BrowserUrls, m_BrowserUrls)
#undef TOSK_RECORDED_LIST

bool CSourceApiRecorder::Logged(const wxString& text)
{
    return CountLogged(text) > 0;
}

bool CSourceApiRecorder::Logged(int level, const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const LogLine& line : m_LogLines)
        if (line.level == level && line.text.Contains(text))
            return true;
    return false;
}

size_t CSourceApiRecorder::CountLogged(const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const LogLine& line : m_LogLines)
        count += line.text.Contains(text) ? 1 : 0;
    return count;
}

wxString CSourceApiRecorder::LogText()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    wxString text;
    for (const LogLine& line : m_LogLines)
        text += line.text + "\n";
    return text;
}

void CSourceApiRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Added.clear();
    m_Removed.clear();
    m_Expected.clear();
    m_TimeZones.clear();
    m_Messages.clear();
    m_Problems.clear();
    m_Told = CCalendarProblems();
    m_Reloads.clear();
    m_Settings.clear();
    m_TrayStatuses.clear();
    m_Written.clear();
    m_LogLines.clear();
    m_AuthenticateUrls.clear();
    m_BrowserUrls.clear();
}

void CSourceApiRecorder::SetPath(PATH_TYPE type, const wxString& folder)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Paths[type] = folder;
}

void CSourceApiRecorder::SetNetworkParameters(const ProxyParams& params, bool simultaneous)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ProxyParams = params;
    m_Simultaneous = simultaneous;
}

void CSourceApiRecorder::SetStartupDelayPassed(bool passed)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_StartupDelayPassed = passed;
}

void CSourceApiRecorder::SetModalMessageResult(int result)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ModalResult = result;
}

void CSourceApiRecorder::SetCategories(const CStringMap& categories)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Categories = categories;
}

wxString CSourceApiRecorder::EncodedForm(const wxString& password, const wxString& service)
{
    const wxString plain = service + "\n" + password;
    const wxScopedCharBuffer bytes = plain.utf8_str();
    return c_StoredPrefix + Hex(std::string(bytes.data(), bytes.length()));
}

void CSourceApiRecorder::RecordComponent(bool added, icalcomponent* component, CCalendarHandler* handler, int flags)
{
    Component record;
    record.calendar = handler->GetName();
    record.timeOffset = handler->GetTimeOffset();
    record.flags = flags;
    if (icalproperty* uid = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY))
        record.uid = Utf8(icalproperty_get_uid(uid));
    char* text = icalcomponent_as_ical_string_r(component);
    record.ical = text ? text : "";
    icalmemory_free_buffer(text);
    std::lock_guard<std::mutex> lock(m_Mutex);
    (added ? m_Added : m_Removed).push_back(record);
}

void CSourceApiRecorder::RecordExpected(CCalendarHandler* handler, size_t count)
{
    Expected record;
    record.calendar = handler->GetName();
    record.count = count;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Expected.push_back(record);
}

void CSourceApiRecorder::RecordTimeZone(const wxString& tzid)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TimeZones.push_back(tzid);
}

int CSourceApiRecorder::RecordMessage(const wxString& text, long style, bool async)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Messages.push_back({text, style, async});
    return async ? 0 : m_ModalResult;
}

void CSourceApiRecorder::RecordProblem(const wxString& calendar, int kind, int cleared, const wxString& text, long style)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Problems.push_back({calendar, kind, cleared, text});
    (void)m_Told.Clear(calendar, cleared);
    if (m_Told.Report(calendar, kind))
        m_Messages.push_back({text, style, true});
}

void CSourceApiRecorder::RecordReload(const wxString& calendar)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reloads.push_back(calendar);
}

void CSourceApiRecorder::RecordSetting(const wxString& group, const wxString& key, const wxString& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Settings.push_back({group, key, value});
}

void CSourceApiRecorder::RecordTrayStatus(int status, const wxString& calendar)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TrayStatuses.push_back({status, calendar});
}

void CSourceApiRecorder::RecordWritten(bool success, const wxString& calendar, const wxString& id)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Written.push_back({success, calendar, id});
}

void CSourceApiRecorder::RecordLog(int level, const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LogLines.push_back({level, text});
}

void CSourceApiRecorder::RecordAuthenticate(const wxString& url)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AuthenticateUrls.push_back(url);
}

void CSourceApiRecorder::RecordBrowser(const wxString& url)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_BrowserUrls.push_back(url);
}

wxString CSourceApiRecorder::Path(PATH_TYPE type)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Paths.find(type);
    wxString folder = it != m_Paths.end() ? it->second : m_Folder.File(wxString::Format("path%d", int(type)));
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    if (!folder.EndsWith(wxFILE_SEP_PATH))
        folder += wxFILE_SEP_PATH;
    return folder;
}

void CSourceApiRecorder::NetworkParameters(ProxyParams* params, bool* simultaneous)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (params)
        *params = m_ProxyParams;
    if (simultaneous)
        *simultaneous = m_Simultaneous;
}

bool CSourceApiRecorder::StartupDelayPassed()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_StartupDelayPassed;
}

void CSourceApiRecorder::Categories(CStringMap& categories)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    categories = m_Categories;
}

// ---- The functions for calendar sources ---------------------------------------------------

void Toskavelin_AddComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler, int iFlags)
{
    if (!pIcalComponent || !pHandler)
        return;
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordComponent(true, pIcalComponent, pHandler, iFlags);
    icalcomponent_free(pIcalComponent);
}

// Prepared here means only kept: the recording sees the item when it is staged.
struct PreparedComponent
{
    icalcomponent* component = nullptr;
    CCalendarHandler* handler = nullptr;
    int flags = 0;
};

void PreparedComponentDeleter::operator()(PreparedComponent* pPrepared) const
{
    if (pPrepared && pPrepared->component)
        icalcomponent_free(pPrepared->component);
    delete pPrepared;
}

CPreparedComponent Toskavelin_PrepareComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler, int iFlags)
{
    if (!pIcalComponent || !pHandler)
        return nullptr;
    return CPreparedComponent(new PreparedComponent{pIcalComponent, pHandler, iFlags});
}

void Toskavelin_AddPrepared(CPreparedComponent prepared)
{
    if (prepared)
        Toskavelin_AddComponent(std::exchange(prepared->component, nullptr), prepared->handler, prepared->flags);
}

void Toskavelin_ExpectComponents(CCalendarHandler* pHandler, size_t count)
{
    if (!pHandler)
        return;
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordExpected(pHandler, count);
}

void Toskavelin_RemoveComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler)
{
    if (!pIcalComponent || !pHandler)
        return;
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordComponent(false, pIcalComponent, pHandler, -1);
    icalcomponent_free(pIcalComponent);
}

void Toskavelin_AddTimeZone(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return;
    icalproperty* tzid = icalcomponent_get_first_property(pIcalComponent, ICAL_TZID_PROPERTY);
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordTimeZone(tzid ? Utf8(icalproperty_get_tzid(tzid)) : wxString());
    icalcomponent_free(pIcalComponent);
}

icaltimezone* Toskavelin_CheckForTimeZone(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return nullptr;
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icalproperty* property = icalcomponent_get_first_property(pIcalComponent, kind);
        if (!property)
            continue;
        if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
        {
            if (icaltimezone* zone = FindZone(Utf8(icalparameter_get_tzid(tzid))))
                return zone;
            continue;
        }
        const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
        if (icaltime_is_utc(time))
            return icaltimezone_get_utc_timezone();
    }
    return nullptr;
}

icaltimezone* Toskavelin_FindTimeZone(const wxString& strTimeZone)
{
    return FindZone(strTimeZone);
}

void Toskavelin_Log(int type, const wchar_t* strTrace)
{
    const wxString text = strTrace ? wxString(strTrace) : wxString();
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordLog(type, text);
    switch (type)
    {
    case 1: CLog::Error(text); break;
    case 2: CLog::Warning(text); break;
    case 4: CLog::Message(text); break;
    case 8: CLog::Verbose(text); break;
    default: CLog::Debug(text); break;
    }
}

int Toskavelin_Message(const wxString& strMessage, long style, bool bAsync)
{
    CSourceApiRecorder* recorder = CSourceApiRecorder::Active();
    return recorder ? recorder->RecordMessage(strMessage, style, bAsync) : 0;
}

void Toskavelin_ReportProblem(const wxString& strCalendar, int kind, const wxString& strMessage, long style)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordProblem(strCalendar, kind, 0, strMessage, style);
}

void Toskavelin_ClearProblems(const wxString& strCalendar, int kinds)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordProblem(strCalendar, CALENDAR_PROBLEM_NONE, kinds, wxString(), 0);
}

wxString* Toskavelin_ShowFileDialog(wxWindow*, int, const wchar_t*)
{
    return nullptr;   // the user cancels
}

void Toskavelin_GetMachineID(wxMemoryBuffer* buffer)
{
    static const unsigned char c_Id[16] = {0x74, 0x6f, 0x73, 0x6b, 0x61, 0x76, 0x65, 0x6c,
                                           0x69, 0x6e, 0x2d, 0x74, 0x65, 0x73, 0x74, 0x21};
    if (buffer)
        buffer->AppendData(c_Id, sizeof(c_Id));
}

void Toskavelin_ReloadComponents(const wxString& strCalendar)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordReload(strCalendar);
}

wxString Toskavelin_GetPath(PATH_TYPE eType)
{
    CSourceApiRecorder* recorder = CSourceApiRecorder::Active();
    return recorder ? recorder->Path(eType) : wxString();
}

void Toskavelin_CreateGUID(wxString& strGUID)
{
    const unsigned long long n = ++c_GuidCounter;
    strGUID = wxString::Format("%08llx-0000-1000-8000-%012llx", n >> 48, n & 0xFFFFFFFFFFFFULL);
}

void Toskavelin_WriteSetting(const wxString& strPath, const wxString& strKey, const wxString& strValue)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordSetting(strPath, strKey, strValue);
}

void Toskavelin_Encode(wxString& strPassword, const wxString& strService)
{
    if (!strPassword.empty())
        strPassword = CSourceApiRecorder::EncodedForm(strPassword, strService);
}

void Toskavelin_Decode(wxString& strPassword, const wxString& strService)
{
    // A value without the stored form is a password kept in clear and stays as it is.
    if (!strPassword.StartsWith(c_StoredPrefix))
        return;
    std::string bytes;
    if (!Unhex(strPassword.Mid(c_StoredPrefix.length()), bytes))
        return;
    const wxString plain = wxString::FromUTF8(bytes.data(), bytes.length());
    const wxString service = plain.BeforeFirst('\n');
    if (service == strService && plain.Find('\n') != wxNOT_FOUND)
        strPassword = plain.AfterFirst('\n');
}

wxString Toskavelin_UrlEncode(wxString text)
{
    text.Replace("%", "%25");
    static const char* const c_Codes[][2] = {
        {":", "%3A"}, {"/", "%2F"}, {"?", "%3F"}, {"#", "%23"}, {"[", "%5B"}, {"]", "%5D"},
        {"@", "%40"}, {"!", "%21"}, {"$", "%24"}, {"&", "%26"}, {"'", "%27"}, {"(", "%28"},
        {")", "%29"}, {"*", "%2A"}, {"+", "%2B"}, {",", "%2C"}, {";", "%3B"}, {"=", "%3D"},
        {"\"", "%22"}, {"<", "%3C"}, {">", "%3E"}, {"{", "%7B"}, {"}", "%7D"}, {"|", "%7C"},
        {"\\", "%5C"}, {"^", "%5E"}, {"`", "%60"}};
    for (const auto& code : c_Codes)
        text.Replace(code[0], code[1]);
    return text;
}

void Toskavelin_GetNetworkParameters(ProxyParams* params, bool* bSimultaneousTransfer)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->NetworkParameters(params, bSimultaneousTransfer);
}

int Toskavelin_GetLogLevel()
{
    return CLog::GetMask();
}

void Toskavelin_SetTrayStatus(int status, const wxString& strSource)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordTrayStatus(status, strSource);
}

bool Toskavelin_HasStartupDelayPassed()
{
    CSourceApiRecorder* recorder = CSourceApiRecorder::Active();
    return recorder && recorder->StartupDelayPassed();
}

void Toskavelin_EventWritten(bool bSuccess, const wxString& strCalendar, const wxString& strId)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordWritten(bSuccess, strCalendar, strId);
}

void Toskavelin_CalculateMD5(const char* data, unsigned int len, wxString& checksum)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    static const char c_Empty = 0;
    if (!EVP_Digest(data ? data : &c_Empty, data ? len : 0, digest, &size, EVP_md5(), nullptr))
        size = 0;
    checksum = Hex(std::string(reinterpret_cast<const char*>(digest), size));
}

void Toskavelin_OpenBrowser(const wxString& strUrl)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordBrowser(strUrl);
}

void Toskavelin_Authenticate(const wxString& strAuthUrl, wxWindow*)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->RecordAuthenticate(strAuthUrl);
}

void Toskavelin_GetAllCategories(CStringMap& categoryMap)
{
    if (CSourceApiRecorder* recorder = CSourceApiRecorder::Active())
        recorder->Categories(categoryMap);
    else
        categoryMap.clear();
}

#include "Plugins/Common/PluginHandler.h"

#include "Application/Model/Util.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Plugins/Common/API.h"
#include "Plugins/Common/ThreadHelper.h"

namespace
{
const char* const c_ReadOnlyProperty = "X-TOSKAVELIN-READONLY";

// Frees a string that libical allocated for the caller.
struct CIcalString
{
    explicit CIcalString(char* text) : m_Text(text) {}
    ~CIcalString() { icalmemory_free_buffer(m_Text); }
    CIcalString(const CIcalString&) = delete;
    CIcalString& operator=(const CIcalString&) = delete;
    char* m_Text;
};

wxString PrintedValue(icalproperty* property)
{
    CIcalString text(icalproperty_get_value_as_string_r(property));
    return CPluginHandler::ConvertString(text.m_Text);
}

// Removes and frees every property that the test accepts.
template <typename Test> void RemoveProperties(icalcomponent* component, icalproperty_kind kind, Test test)
{
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
        if (test(p))
            found.push_back(p);
    for (icalproperty* p : found)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

bool HasXName(icalproperty* property, const char* name)
{
    const char* xName = icalproperty_get_x_name(property);
    return xName && std::strcmp(xName, name) == 0;
}

bool NeedsComponents(ASYNC_OPERATION_TYPE type)
{
    return type == ASYNC_OPERATION_TYPE_WRITE || type == ASYNC_OPERATION_TYPE_WRITE_SILENT ||
           type == ASYNC_OPERATION_TYPE_REMOVE;
}
}   // namespace

AsyncOperation::AsyncOperation(ASYNC_OPERATION_TYPE operationType, CIcalComponentArray operationComponents)
    : type(operationType), components(std::move(operationComponents))
{
}

AsyncOperation::~AsyncOperation()
{
    for (icalcomponent* component : components)
        if (component)
            icalcomponent_free(component);
}

CPluginHandler::CPluginHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CCalendarHandler(config, name, plugin), m_IcalLastRead(icaltime_null_time())
{
}

CPluginHandler::~CPluginHandler()
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    m_OnlineOperationArray.clear();
    m_OfflineOperationArray.clear();
}

bool CPluginHandler::Read()
{
    ResetLastReadTime();
    CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    if (m_KeepOfflineFile)
        CreateOperation(false, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    return true;
}

// The offline copy's operation goes first: the sync thread may take the server's one at once and
// put the server's copy in the offline copy, which the local item must not then replace.
bool CPluginHandler::Write(const CIcalComponentArray& components)
{
    if (m_KeepOfflineFile)
        CreateOperation(false, ASYNC_OPERATION_TYPE_WRITE, DuplicateComponents(components));
    CreateOperation(true, ASYNC_OPERATION_TYPE_WRITE, DuplicateComponents(components));
    return true;
}

bool CPluginHandler::Remove(const CIcalComponentArray& components)
{
    if (m_KeepOfflineFile)
        CreateOperation(false, ASYNC_OPERATION_TYPE_REMOVE, DuplicateComponents(components));
    CreateOperation(true, ASYNC_OPERATION_TYPE_REMOVE, DuplicateComponents(components));
    return true;
}

void CPluginHandler::CreateOperation(bool bOnline, ASYNC_OPERATION_TYPE type, CIcalComponentArray components)
{
    if (NeedsComponents(type) && components.empty())
        return;
    if (!NeedsComponents(type) && !components.empty())
    {
        AsyncOperation discarded(type, std::move(components));   // a read carries no components
        components = CIcalComponentArray();
    }
    auto operation = std::make_unique<AsyncOperation>(type, std::move(components));

    const bool single = bOnline && operation->components.size() == 1;
    const wxString uid = single ? GetGuid(operation->components[0]) : wxString();

    std::unique_ptr<AsyncOperation> replaced;
    {
        wxCriticalSectionLocker lock(m_ArrayCriticalSection);
        CAsyncOperationArray& queue = Queue(bOnline);
        if (single)
        {
            for (auto it = queue.begin(); it != queue.end(); ++it)
            {
                if ((*it)->components.size() == 1 && GetGuid((*it)->components[0]) == uid)
                {
                    replaced = std::move(*it);
                    queue.erase(it);
                    break;
                }
            }
        }
        queue.push_back(std::move(operation));
    }
    if (replaced)
        LogArgs(16, "Component \"%s\" is already in the operation queue. Removing it...", uid);
}

bool CPluginHandler::PrependOperation(bool bOnline, AsyncOperation* operation)
{
    if (!operation)
        return false;
    std::unique_ptr<AsyncOperation> owned(operation);
    const bool single = bOnline && owned->components.size() == 1;
    const wxString uid = single ? GetGuid(owned->components[0]) : wxString();
    {
        wxCriticalSectionLocker lock(m_ArrayCriticalSection);
        CAsyncOperationArray& queue = Queue(bOnline);
        const bool newer = single && std::any_of(queue.begin(), queue.end(), [&](const auto& queued) {
                               return queued->components.size() == 1 && GetGuid(queued->components[0]) == uid;
                           });
        if (!newer)
        {
            queue.emplace_front(owned.release());
            return true;
        }
    }
    LogArgs(16, "Component \"%s\" has a newer change in the operation queue: the one put back is dropped.", uid);
    return false;
}

AsyncOperation* CPluginHandler::GetOperation(bool bOnline, bool bPeek)
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    CAsyncOperationArray& queue = Queue(bOnline);
    if (queue.empty())
        return nullptr;
    if (bPeek)
        return queue.front().get();
    AsyncOperation* operation = queue.front().release();
    queue.pop_front();
    return operation;
}

int CPluginHandler::GetOperationCount(bool bOnline)
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    return static_cast<int>(Queue(bOnline).size());
}

bool CPluginHandler::HasOperation(bool bOnline, ASYNC_OPERATION_TYPE type)
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    for (const auto& operation : Queue(bOnline))
        if (operation->type == type)
            return true;
    return false;
}

bool CPluginHandler::HasQueuedWrite(const wxString& uid)
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    for (const auto& operation : Queue(true))
        if (operation->type == ASYNC_OPERATION_TYPE_WRITE || operation->type == ASYNC_OPERATION_TYPE_WRITE_SILENT)
            for (icalcomponent* component : operation->components)
                if (GetGuid(component) == uid)
                    return true;
    return false;
}

std::vector<wxString> CPluginHandler::QueuedChangeUids()
{
    std::vector<wxString> uids;
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    for (const auto& operation : Queue(true))
        if (operation->type == ASYNC_OPERATION_TYPE_WRITE || operation->type == ASYNC_OPERATION_TYPE_REMOVE)
            for (icalcomponent* component : operation->components)
                uids.push_back(GetGuid(component));
    return uids;
}

CIcalComponentArray CPluginHandler::DuplicateComponents(const CIcalComponentArray& components)
{
    CIcalComponentArray copies;
    copies.reserve(components.size());
    for (icalcomponent* component : components)
        if (component)
            copies.push_back(icalcomponent_new_clone(component));
    return copies;
}

void CPluginHandler::ResetLastReadTime()
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    m_IcalLastRead = icaltime_null_time();
}

void CPluginHandler::SetLastReadTime(const icaltimetype& time)
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    m_IcalLastRead = time;
}

icaltimetype CPluginHandler::GetLastReadTime()
{
    wxCriticalSectionLocker lock(m_ArrayCriticalSection);
    return m_IcalLastRead;
}

bool CPluginHandler::IsLevelLogged(int level)
{
    const int bit = (level == 1 || level == 2 || level == 4 || level == 8) ? level : 16;
    return (Toskavelin_GetLogLevel() & bit) != 0;
}

void CPluginHandler::Log(int level, const wxString& text) const
{
    const wxString line = m_Name + ": " + text;
    Toskavelin_Log(level, line.wc_str());
}

bool CPluginHandler::IsComponentReadOnly(icalcomponent* component)
{
    return CUtil::IsReadOnly(component, nullptr, true);
}

void CPluginHandler::SetComponentAsReadOnly(icalcomponent* component)
{
    CreateXProperty(component, c_ReadOnlyProperty, "1");
}

wxString CPluginHandler::GetGuid(icalcomponent* component)
{
    return component ? CUtil::GetGUID(component) : wxString();
}

wxString CPluginHandler::ConvertString(const char* bytes)
{
    return CUtil::ConvertString(bytes);
}

icalproperty* CPluginHandler::GetFirstXProperty(icalcomponent* component, const wxString& name)
{
    if (!component)
        return nullptr;
    const wxScopedCharBuffer xName = name.utf8_str();
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
        if (HasXName(p, xName.data()))
            return p;
    return nullptr;
}

void CPluginHandler::RemoveXProperty(icalcomponent* component, const wxString& name)
{
    if (!component)
        return;
    const wxScopedCharBuffer xName = name.utf8_str();
    RemoveProperties(component, ICAL_X_PROPERTY, [&](icalproperty* p) { return HasXName(p, xName.data()); });
}

void CPluginHandler::CreateXProperty(icalcomponent* component, const wxString& name, const wxString& value)
{
    if (!component)
        return;
    RemoveXProperty(component, name);
    icalproperty* property = icalproperty_new_x(value.utf8_str());
    if (!property)
        return;
    icalproperty_set_x_name(property, name.utf8_str());
    icalcomponent_add_property(component, property);
}

wxString CPluginHandler::GetXProperty(icalcomponent* component, const wxString& name)
{
    icalproperty* property = GetFirstXProperty(component, name);
    return property ? ConvertString(icalproperty_get_x(property)) : wxString();
}

bool CPluginHandler::GetProperty(icalcomponent* component, icalproperty_kind kind, wxString& out)
{
    if (!component)
        return false;
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property || !icalproperty_get_value(property))
        return false;
    out = PrintedValue(property);
    return true;
}

void CPluginHandler::SetProperty(icalcomponent* component, icalproperty_kind kind, const wxString& value)
{
    if (!component)
        return;
    RemoveProperty(component, kind);
    if (value.empty())
        return;
    const wxScopedCharBuffer utf8 = value.utf8_str();
    icalproperty* property = nullptr;
    if (kind == ICAL_ATTACH_PROPERTY)
    {
        icalattach* attach = icalattach_new_from_url(utf8.data());
        if (attach)
        {
            property = icalproperty_new_attach(attach);
            icalattach_unref(attach);
        }
    }
    else
    {
        property = icalproperty_new(kind);
        if (property)
            icalproperty_set_value(property, icalvalue_new_text(utf8.data()));
    }
    if (property)
        icalcomponent_add_property(component, property);
}

void CPluginHandler::RemoveProperty(icalcomponent* component, icalproperty_kind kind)
{
    if (!component)
        return;
    RemoveProperties(component, kind, [](icalproperty*) { return true; });
}

// ---- What every source with a thread shares --------------------------------------------------

wxString CPluginHandler::GetGroup() const
{
    return m_Name.empty() ? m_Plugin : m_Plugin + "/" + CUtil::EncodeForIni(m_Name);
}

wxString CPluginHandler::GetPasswordService() const
{
    return m_Plugin + "-" + m_Name;
}

void CPluginHandler::CancelSettingsAction()
{
    std::lock_guard<std::mutex> lock(m_SettingsActionMutex);
    m_SettingsActionCancelled = true;
    if (m_SettingsAction)
        m_SettingsAction->StopTransfers();
}

CPluginHandler::CSettingsActionScope::CSettingsActionScope(CPluginHandler* pHandler, CThreadHelper* pHelper)
    : m_Handler(pHandler)
{
    std::lock_guard<std::mutex> lock(m_Handler->m_SettingsActionMutex);
    m_Handler->m_SettingsAction = pHelper;
    // Cancelled before the action got this far: it makes no transfer at all.
    if (m_Handler->m_SettingsActionCancelled)
        pHelper->StopTransfers();
}

CPluginHandler::CSettingsActionScope::~CSettingsActionScope()
{
    std::lock_guard<std::mutex> lock(m_Handler->m_SettingsActionMutex);
    m_Handler->m_SettingsAction = nullptr;
}

CalendarHandlerSetting* CPluginHandler::NewRow(const char* name, SETTING_TYPE type, bool wizard)
{
    CalendarHandlerSetting* row = new CalendarHandlerSetting();
    row->name = name;
    row->type = type;
    row->bWizard = wizard;
    return row;
}

bool CPluginHandler::StartThread(wxThread* thread, const wxString& failureFormat)
{
    const wxThreadError error = thread->Create();
    const wxThreadError runError = error == wxTHREAD_NO_ERROR ? thread->Run() : error;
    if (runError == wxTHREAD_NO_ERROR)
        return true;
    LogArgs(1, failureFormat, static_cast<int>(runError));
    delete thread;
    return false;
}

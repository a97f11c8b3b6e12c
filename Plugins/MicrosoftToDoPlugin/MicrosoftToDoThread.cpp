#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoThread.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoConvert.h"
#include "Plugins/Office365Plugin/Office365Convert.h"

namespace
{
typedef CMicrosoftToDoConvert Convert;

bool IsSubTask(icalcomponent* component)
{
    return icalcomponent_get_first_property(component, ICAL_RELATEDTO_PROPERTY) != nullptr;
}
}   // namespace

CMicrosoftToDoThread::CMicrosoftToDoThread(CPluginHandler* handler, MicrosoftToDoSettings* settings)
    : CGraphThread(CMicrosoftGraph::c_MicrosoftToDo, handler, settings)
{
}

bool CMicrosoftToDoThread::IsItem(icalcomponent* component) const
{
    return icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
}

wxString CMicrosoftToDoThread::ItemPath(icalcomponent* component) const
{
    return Convert::GetMicrosoftToDoPath(component, m_List.id);
}

icalcomponent* CMicrosoftToDoThread::ToComponent(const CJSONValue& item) const
{
    return Convert::ToIcalEventComponent(item, m_Handler, m_Settings->timezone);
}

CJSONValue CMicrosoftToDoThread::ToBody(icalcomponent* component, bool isNew) const
{
    return Convert::ToMicrosoftToDoEventComponent(component, m_Handler, isNew, m_Settings->timezone);
}

void CMicrosoftToDoThread::ReadParts(const CJSONValue& item, const wxString& uid, CIcalComponentMap& mapOnline)
{
    const CJSONValue& list = item["checklistItems"];
    std::vector<wxString>& items = m_CheckLists[uid];
    items.clear();
    for (size_t i = 0; list.IsArray() && i < list.Size(); ++i)
        if (icalcomponent* sub = Convert::ToIcalCheckList(list.Item(i), uid, m_Handler, static_cast<int>(i + 1) * 1000))
        {
            items.push_back(CPluginHandler::GetGuid(sub));
            CSyncCopies::Put(mapOnline, sub);
        }
}

int CMicrosoftToDoThread::PositionOf(const wxString& taskUid, const wxString& itemUid, int otherwise)
{
    const auto list = m_CheckLists.find(taskUid);
    if (list == m_CheckLists.end())
        return otherwise;
    std::vector<wxString>& items = list->second;
    auto found = std::find(items.begin(), items.end(), itemUid);
    if (found == items.end())
        found = items.insert(items.end(), itemUid);
    return static_cast<int>(found - items.begin() + 1) * 1000;
}

void CMicrosoftToDoThread::RenameTask(const wxString& localUid, const wxString& serviceUid)
{
    if (!m_Offline)
        return;
    const CIcalComponentArray subTasks =
        m_Offline->Copies([&](icalcomponent* component) { return RelatedTo(component) == localUid; });
    for (icalcomponent* sub : subTasks)
    {
        icalproperty_set_relatedto(icalcomponent_get_first_property(sub, ICAL_RELATEDTO_PROPERTY),
                                   serviceUid.utf8_str());
        // Never sent yet: it still waits for its upload.
        m_Offline->WriteComponent(sub);
        Toskavelin_AddComponent(sub, m_Handler, 2);
    }
    if (!subTasks.empty())
        (void)m_Offline->SaveChanges(false);
}

uint32_t CMicrosoftToDoThread::WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent)
{
    CIcalComponentArray ordered = components;
    std::stable_partition(ordered.begin(), ordered.end(), [](icalcomponent* c) { return !IsSubTask(c); });
    uint32_t first = SOURCE_RESULT_OK;
    for (size_t i = 0; i < ordered.size(); ++i)
    {
        icalcomponent* component = ordered[i];
        const uint32_t result = WriteItems(component, pOffline, bSilent);
        if (result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED)
        {
            // This one and those after it wait for the loop's next try; what went is not sent
            // again.
            LeaveUnfinished(component, CIcalComponentArray(ordered.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                           ordered.end()));
            return result;
        }
        if (first == SOURCE_RESULT_OK)
            first = result;
    }
    return first;
}

uint32_t CMicrosoftToDoThread::UploadEvent(icalcomponent* pIcalComponent, COffline* pOffline,
                                           bool bNoErrorOnExpiredSession)
{
    if (IsSubTask(pIcalComponent))
        return UploadCheckList(pIcalComponent, pOffline, bNoErrorOnExpiredSession);
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    const uint32_t result = CGraphThread::UploadEvent(pIcalComponent, pOffline, bNoErrorOnExpiredSession);
    const wxString made = ServiceUid(uid);
    if (made != uid)
    {
        // A new task has no checklist items yet; what names it here names it as the service does.
        m_CheckLists.emplace(made, std::vector<wxString>());
        RenameTask(uid, made);
    }
    return result;
}

uint32_t CMicrosoftToDoThread::RemoveItems(icalcomponent* pIcalComponent)
{
    const uint32_t result = CGraphThread::RemoveItems(pIcalComponent);
    if (result != SOURCE_RESULT_OK)
        return result;
    const wxString uid = ServiceUid(CPluginHandler::GetGuid(pIcalComponent));
    if (IsSubTask(pIcalComponent))
    {
        const auto list = m_CheckLists.find(ServiceUid(RelatedTo(pIcalComponent)));
        if (list != m_CheckLists.end())
            list->second.erase(std::remove(list->second.begin(), list->second.end(), uid), list->second.end());
        return result;
    }
    // The task's checklist items went with it on the service: those read, and those made here
    // that never got there.
    std::set<wxString> items;
    const auto list = m_CheckLists.find(uid);
    if (list != m_CheckLists.end())
    {
        items.insert(list->second.begin(), list->second.end());
        m_CheckLists.erase(list);
    }
    const wxString local = CPluginHandler::GetGuid(pIcalComponent);
    if (m_Offline)
        for (icalcomponent* sub : m_Offline->Copies([&](icalcomponent* component) {
                 const wxString parent = RelatedTo(component);
                 return parent == uid || parent == local;
             }))
        {
            items.insert(CPluginHandler::GetGuid(sub));
            icalcomponent_free(sub);
        }
    for (const wxString& item : items)
    {
        icalcomponent* gone = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_set_uid(gone, item.utf8_str());
        if (m_Offline)
            m_Offline->RemoveComponent(item);
        Toskavelin_AddComponent(gone, m_Handler, 0x8004);
    }
    if (m_Offline && !items.empty())
        (void)m_Offline->SaveChanges(false);
    return result;
}

uint32_t CMicrosoftToDoThread::UploadCheckList(icalcomponent* pIcalComponent, COffline* pOffline,
                                               bool bNoErrorOnExpiredSession)
{
    // The task and the item as the service names them, where they were made here.
    icalcomponent* known = WithServiceUids(pIcalComponent);
    icalcomponent* sent = known ? known : pIcalComponent;
    const wxString parent = RelatedTo(sent);
    const wxString prefix = Convert::c_TaskPrefix;
    const wxString parentId = parent.StartsWith(prefix) ? parent.Mid(prefix.length()) : wxString();
    const wxString path = Convert::GetMicrosoftToDoPath(sent, m_List.id);
    const std::string body = COffice365Convert::JsonToMemoryBuffer(Convert::ToMicrosoftToDoCheckList(sent));
    if (known)
        icalcomponent_free(known);
    if (!COffice365Convert::IsGraphId(parentId))
    {
        // Its task is not on the service yet: nothing can name it there.
        Log(1, "The sub-task cannot be uploaded before its task is on the server: " +
                   CPluginHandler::GetGuid(pIcalComponent));
        Toskavelin_EventWritten(false, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
        return SOURCE_RESULT_FAILED;
    }
    const bool isNew = path.IsEmpty();
    const wxString url =
        CMicrosoftGraph::ApiRoot() + (isNew ? ItemsPath() + "/" + parentId + "/checklistItems" : path);
    const int position = wxAtoi(CPluginHandler::GetXProperty(pIcalComponent, Convert::c_TaskPosition));
    return UploadItem(url, body, pIcalComponent, pOffline, isNew, bNoErrorOnExpiredSession, nullptr,
                      [this, parent, position](const CJSONValue& item) {
                          const wxString id = item["id"].AsText();
                          const int place = COffice365Convert::IsGraphId(id)
                                                ? PositionOf(parent, Convert::c_TaskPrefix + id, position)
                                                : position;
                          return Convert::ToIcalCheckList(item, parent, m_Handler, place);
                      });
}

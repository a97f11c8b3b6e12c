#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoThread.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoConvert.h"
#include "Plugins/Office365Plugin/Office365Convert.h"

namespace
{
typedef CMicrosoftToDoConvert Convert;

// The most pages of the list read to find a task made of an unanswered POST.
const int c_FindPages = 20;

bool IsSubTask(icalcomponent* component)
{
    return icalcomponent_get_first_property(component, ICAL_RELATEDTO_PROPERTY) != nullptr;
}

// What the digest of a task as sent or as listed is made of: its title, its body's text and the
// values of its extension (empty ones left out, as Graph may drop them); of a checklist item
// (item) its name and whether it is checked.
wxString DigestText(const CJSONValue& task, bool item)
{
    wxString text;
    if (item)
        text = "item:" + (task["displayName"].IsString() ? task["displayName"].AsText() : wxString()) +
               (task["isChecked"].AsBool() ? "\nchecked\n" : "\nopen\n");
    else
        text = "title:" + (task["title"].IsString() ? task["title"].AsText() : wxString()) + "\n";
    if (task["body"].IsObject() && task["body"]["content"].IsString())
    {
        wxString body = task["body"]["content"].AsText();
        body.Replace("\r\n", "\n");
        text += "body:" + body.Trim(true).Trim(false) + "\n";
    }
    const CJSONValue& extensions = task["extensions"];
    for (size_t i = 0; extensions.IsArray() && i < extensions.Size(); ++i)
    {
        const CJSONValue extension = extensions.Item(i);
        if (extension.StringMember("extensionName") != COffice365Convert::c_ExtensionName)
            continue;
        for (const char* name : {"ack", "url", "location", "pos", "alarm"})
            if (extension.HasMember(name) && !extension[name].IsNull() && !extension[name].AsText().IsEmpty())
                text += wxString(name) + "=" + extension[name].AsText() + "\n";
        break;
    }
    return text;
}

// The milliseconds since 1970 of a Graph date-time in UTC ("2026-03-07T10:00:00.123Z", whole
// seconds taken); -1 for anything else.
int64_t GraphMillis(const CJSONValue& value)
{
    if (!value.IsString())
        return -1;
    const std::string text(value.AsText().utf8_str());
    icaltimetype time = icaltime_null_time();
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &time.year, &time.month, &time.day, &time.hour,
                    &time.minute, &time.second) != 6 ||
        time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 || time.minute > 59 ||
        time.second > 60)
        return -1;
    return static_cast<int64_t>(icaltime_as_timet_with_zone(time, icaltimezone_get_utc_timezone())) * 1000;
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
            // again. After a refused sign-in the editors of those not tried hear it now.
            LeaveUnfinished(component,
                            CIcalComponentArray(ordered.begin() + static_cast<std::ptrdiff_t>(i) + 1, ordered.end()),
                            result == SOURCE_RESULT_AUTH_REFUSED && m_TellUntriedOfRefusal);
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
    if (ServiceUid(uid) == uid && Convert::GetMicrosoftToDoPath(pIcalComponent, m_List.id).IsEmpty())
    {
        const uint32_t found = FindUnanswered(pIcalComponent, wxString(), bNoErrorOnExpiredSession);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    const uint32_t result = CGraphThread::UploadEvent(pIcalComponent, pOffline, bNoErrorOnExpiredSession);
    const wxString made = ServiceUid(uid);
    if (made != uid && result == SOURCE_RESULT_OK)
        ForgetUnanswered(uid);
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

uint32_t CMicrosoftToDoThread::FindUnansweredMade(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    // A checklist item is looked for only under a task that is on the service.
    const wxString parent = ServiceUid(RelatedTo(pIcalComponent));
    const wxString prefix = Convert::c_TaskPrefix;
    const wxString taskId = parent.StartsWith(prefix) ? parent.Mid(prefix.length()) : wxString();
    if (IsSubTask(pIcalComponent) && !COffice365Convert::IsGraphId(taskId))
        return SOURCE_RESULT_OK;
    return FindUnanswered(pIcalComponent, taskId, bNoErrorOnExpiredSession);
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
    if (isNew)
    {
        const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
        const uint32_t found = FindUnanswered(pIcalComponent, parentId, bNoErrorOnExpiredSession);
        if (found != SOURCE_RESULT_OK)
            return found;
        // The service made the item: the change goes to it as an update.
        if (ServiceUid(uid) != uid)
            return UploadCheckList(pIcalComponent, pOffline, bNoErrorOnExpiredSession);
    }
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

wxString CMicrosoftToDoThread::UnansweredText(icalcomponent* pIcalComponent, const std::string& body) const
{
    return DigestText(CJSONValue::Parse(body), IsSubTask(pIcalComponent));
}

uint32_t CMicrosoftToDoThread::FindUnanswered(icalcomponent* pIcalComponent, const wxString& taskId,
                                              bool bNoErrorOnExpiredSession)
{
    // A new item whose POST went unanswered before, in this run or an earlier one.
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    const wxString mark = UnansweredMarkOf(pIcalComponent);
    int64_t sentAt = 0;
    wxString digest;
    if (!CUnansweredMark::Read(mark, sentAt, digest))
        return SOURCE_RESULT_OK;
    const bool item = !taskId.IsEmpty();
    GraphRequest request;
    // A checklist item is looked for among its task's, a task in the list, newest changes first.
    request.url = CMicrosoftGraph::ApiRoot() +
                  (item ? ItemsPath() + "/" + taskId + "?$expand=checklistItems"
                        : wxString::Format("%s?$top=50&$skip=0&orderby=LastModifiedDateTime%%20desc"
                                           "&$expand=Extensions($filter=Id%%20eq%%20'%s')",
                                           ItemsPath(), COffice365Convert::c_ExtensionName));
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    int64_t since = -1;
    // Also while the program ends: the quit's flush sends what is queued, and this first.
    for (int page = 0; page < c_FindPages; ++page)
    {
        GraphReply reply;
        uint32_t result = Perform(request, reply);
        // A task without checklist items may come without the member.
        const CJSONValue entries = item ? reply.items.Item(0)["checklistItems"] : reply.items;
        if (result == SOURCE_RESULT_OK &&
            (item ? !reply.items.Item(0).IsObject() || !(entries.IsNull() || entries.IsArray())
                  : !CJSONValue::Parse(reply.text)["value"].IsArray()))
            result = SOURCE_RESULT_BAD_REPLY;
        if (result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED)
        {
            // Until the service can tell, the change waits.
            ReportWritten(CalendarName(), result, uid);
            return result;
        }
        if (result != SOURCE_RESULT_OK)
        {
            // An answer that will not change by waiting (the task gone, a reply that makes no
            // sense): the item goes again, and its own reply tells how it went.
            Log(2, "The service could not tell whether it made the item whose upload went unanswered: " + uid);
            return SOURCE_RESULT_OK;
        }
        if (since < 0)
            since = CUnansweredMark::Since(sentAt, GetServerTime(reply.headers));
        bool older = false;
        for (size_t i = 0; i < entries.Size(); ++i)
        {
            const CJSONValue task = entries.Item(i);
            const wxString made = wxString(Convert::c_TaskPrefix) + task["id"].AsText();
            if (task["id"].IsString() && GraphMillis(task["createdDateTime"]) >= since && !IsMadeHere(made) &&
                CUnansweredMark::Digest(DigestText(task, item)) == digest)
            {
                Log(4, "The item whose upload went unanswered was made on the server: " + uid + " is " + made);
                RememberServiceUid(uid, made);
                return SOURCE_RESULT_OK;
            }
            const int64_t changed = GraphMillis(task["lastModifiedDateTime"]);
            older = changed >= 0 && changed < since;
        }
        // The newest changes come first: once a page ends before the POST went, no later one
        // holds the task.
        if (item || older || !reply.moreAvailable || reply.nextLink.IsEmpty())
            break;
        request.url = reply.nextLink;
    }
    return SOURCE_RESULT_OK;
}

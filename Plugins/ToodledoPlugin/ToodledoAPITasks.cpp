// CToodledoAPI's task calls: the folder's id, the reads (whole, or the changes and deletions
// since the last read) merged with the offline copy, and the add, edit and delete of one task.
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"
#include "Plugins/ToodledoPlugin/ToodledoConvert.h"

namespace
{
bool IsReadTime(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

wxString Seconds(const icaltimetype& time)
{
    return wxString::Format("%lld", static_cast<long long>(icaltime_as_timet_with_zone(
                                        time, time.zone ? time.zone : icaltimezone_get_utc_timezone())));
}

// The text of the first child element of exactly that name.
wxString ChildText(const CXMLNode& node, const char* name)
{
    for (int i = 0; i < node.ChildCount(); ++i)
        if (node.Child(i).Name() == name)
            return CToodledoConvert::GetContent(node.Child(i));
    return wxString();
}

void FreeAll(CIcalComponentMap& map)
{
    for (auto& entry : map)
        icalcomponent_free(entry.second);
    map.clear();
}

// What the digest of a task as sent or as listed is made of: its title.
wxString DigestText(const wxString& title)
{
    return "title:" + title + "\n";
}

// How far before the addition went the tasks it is looked for among may have been changed last:
// the service's clock is known only from its reply.
const int64_t c_LookBackSeconds = 10 * 60;
}   // namespace

uint32_t CToodledoAPI::DownloadFolderId()
{
    if (!m_strFolderId.IsEmpty() || !m_Settings || m_Settings->folder.IsEmpty())
        return SOURCE_RESULT_OK;
    wxString reply;
    uint32_t result = CallMethod("folders/get.php", CStringMap(), reply);
    Dump("ToodledoFoldersDump.xml", reply);
    const CXMLNode root = CheckMethodResult(result, "folders/get.php", reply);
    wxString names;
    if (!root.IsEmpty() && root.Name().IsSameAs("folders", false))
    {
        for (int i = 0; i < root.ChildCount(); ++i)
        {
            const CXMLNode folder = root.Child(i);
            if (!folder.Name().IsSameAs("folder", false))
                continue;
            const wxString id = ChildText(folder, "id");
            const wxString name = ChildText(folder, "name");
            names += "\n" + name;
            // The id goes into every task sent: a decimal number only.
            if (name.IsSameAs(m_Settings->folder, false) && CToodledoConvert::IsDecimal(id))
            {
                if (m_Handler)
                    m_Handler->LogArgs(16, "Found folder id %s for %s", id, name);
                m_strFolderId = id;
                return result;
            }
        }
    }
    if (m_Handler)
        m_Handler->LogArgs(16, "The folder id for %s could not be found.", m_Settings->folder);
    if (result == SOURCE_RESULT_OK)
        ShowError(wxString::Format(wxGetTranslation("Unable to find folder \"%s\".\n\nThe available folders are:"),
                                   m_Settings->folder) +
                      names,
                  0, 200);
    return result;
}

uint32_t CToodledoAPI::DownloadTasks(COffline* pOffline, const icaltimetype& lastRead, bool)
{
    const wxStopWatch watch;
    if (!m_Settings)
        return SOURCE_RESULT_FAILED;
    if (m_strFolderId.IsEmpty() && !m_Settings->folder.IsEmpty())
    {
        Log(1, "Unable to download the tasks because the folder id is not known.");
        return SOURCE_RESULT_FAILED;
    }
    const bool incremental = IsReadTime(lastRead);
    CStringMap params;
    if (incremental)
        params["modafter"] = Seconds(lastRead);
    else
        params["comp"] = "0";
    params["fields"] = CToodledoConvert::c_Fields;
    wxString reply;
    uint32_t result = CallMethod("tasks/get.php", params, reply);
    Dump("ToodledoDump.xml", reply);
    const CXMLNode root = CheckMethodResult(result, "tasks/get.php", reply);
    // A read that was refused or not understood is no read: nothing changes, and the loop
    // keeps the last-read time, so the next read misses nothing.
    if (root.IsEmpty())
        return result == SOURCE_RESULT_OK ? SOURCE_RESULT_BAD_REPLY : result;

    CIcalComponentMap online;
    int count = 0;
    if (root.Name().IsSameAs("tasks", false))
    {
        for (int i = 0; i < root.ChildCount(); ++i)
        {
            if (!root.Child(i).Name().IsSameAs("task", false))
                continue;
            icalcomponent* task = CToodledoConvert::ToIcalComponent(root.Child(i), m_Handler, m_strFolderId);
            if (!task)
                continue;
            ++count;
            const wxString uid = CPluginHandler::GetGuid(task);
            if (uid.IsEmpty())
            {
                icalcomponent_free(task);
                continue;
            }
            icalcomponent*& slot = online[uid];
            if (slot)
                icalcomponent_free(slot);
            slot = task;
        }
    }

    if (pOffline && m_Handler)
    {
        CIcalComponentArray deleted;
        if (incremental)
        {
            CStringMap after;
            after["after"] = Seconds(lastRead);
            wxString gone;
            result = CallMethod("tasks/deleted.php", after, gone);
            const CXMLNode deletedRoot = CheckMethodResult(result, "tasks/deleted.php", gone);
            if (deletedRoot.IsEmpty())
            {
                FreeAll(online);
                return result == SOURCE_RESULT_OK ? SOURCE_RESULT_BAD_REPLY : result;
            }
            if (deletedRoot.Name().IsSameAs("deleted", false))
                for (int i = 0; i < deletedRoot.ChildCount(); ++i)
                    if (deletedRoot.Child(i).Name().IsSameAs("task", false))
                        if (icalcomponent* task =
                                CToodledoConvert::ToIcalComponent(deletedRoot.Child(i), m_Handler, wxString()))
                            deleted.push_back(task);
        }
        CThreadHelper::MergeWithOffline(m_Handler, pOffline, online, deleted, incremental, m_Settings->lastSync);
        // The merge takes them out of the copy; the store hears of them here.
        for (icalcomponent* task : deleted)
            Toskavelin_AddComponent(task, m_Handler, 0x8006);
    }
    // A task whose removal waits in the offline copy stays removed until the removal went.
    if (m_Handler)
    {
        CIcalComponentArray none;
        CSyncCopies::HandOver(m_Handler, online, none, [this] { return m_Helper && m_Helper->ShouldQuit(); }, pOffline);
    }
    else
        FreeAll(online);
    if (m_Handler)
        m_Handler->LogArgs(4, "### Read %i tasks from calendar: %s (took %i ms)", count, m_Handler->GetName(),
                           static_cast<int>(watch.Time()));
    return result;
}

uint32_t CToodledoAPI::UploadTask(icalcomponent* component, COffline* pOffline)
{
    bool isNew = true;
    CStringMap params;
    params["tasks"] = CToodledoConvert::ToToodledoTask(component, m_Handler, isNew, m_strFolderId);
    const wxString uid = CPluginHandler::GetGuid(component);
    if (isNew)
    {
        wxString made;
        const uint32_t found = MadeOf(component, made);
        if (found != SOURCE_RESULT_OK)
            return found;
        if (!made.IsEmpty())
            return UploadAsMade(component, made, pOffline);
    }
    const wxString method = isNew ? "tasks/add.php" : "tasks/edit.php";
    wxString reply;
    const int64_t sentAt = CClock::NowMillis();
    uint32_t result = CallMethod(method, params, reply);
    if (isNew && result == SOURCE_RESULT_NO_CONNECTION)
    {
        const wxString mark =
            CUnansweredMark::Make(sentAt, DigestText(CIcalFields::GetText(component, ICAL_SUMMARY_PROPERTY)));
        m_Unanswered[uid] = mark;
        Log(4, "No reply came to the addition of the new task; the service is asked for it before it goes again: " +
                   uid);
        CUnansweredMark::Mark(component, pOffline, mark);
    }
    const CXMLNode root = CheckMethodResult(result, method, reply);
    if (root.IsEmpty())
        return result;
    // The service answers with the task it added or changed: without one nothing is written.
    bool answered = false;
    if (root.Name().IsSameAs("tasks", false))
        for (int i = 0; i < root.ChildCount() && !answered; ++i)
            answered = root.Child(i).Name().IsSameAs("task", false);
    if (!answered)
    {
        Log(1, wxString::Format("The reply of \"%s\" holds no task.", method));
        return SOURCE_RESULT_BAD_REPLY;
    }
    if (!isNew)
    {
        // The service holds the change now.
        if (pOffline)
        {
            pOffline->RemovePendingStatus(component);
            (void)pOffline->SaveChanges(true);
        }
        return result;
    }
    bool taken = false;
    for (int i = 0; i < root.ChildCount() && !taken; ++i)
    {
        if (!root.Child(i).Name().IsSameAs("task", false))
            continue;
        icalcomponent* added = CToodledoConvert::ToIcalComponent(root.Child(i), m_Handler, m_strFolderId);
        if (!added)
            continue;
        taken = true;
        m_Unanswered.erase(uid);
        BecomeServiceTask(component, CPluginHandler::GetGuid(added), pOffline);
        icalcomponent_free(added);
    }
    // Without the new task's id the local item cannot take it: nothing is known written.
    if (!taken)
    {
        Log(1, wxString::Format("The reply of \"%s\" holds no task with its id.", method));
        return SOURCE_RESULT_BAD_REPLY;
    }
    return result;
}

wxString CToodledoAPI::MadeUid(const wxString& uid) const
{
    const auto made = m_Made.find(uid);
    return made == m_Made.end() ? wxString() : CToodledoConvert::c_UidPrefix + made->second;
}

wxString CToodledoAPI::UnansweredMark(const wxString& uid) const
{
    const auto marked = m_Unanswered.find(uid);
    return marked == m_Unanswered.end() ? wxString() : marked->second;
}

uint32_t CToodledoAPI::MadeOf(icalcomponent* component, wxString& id)
{
    id.clear();
    const auto known = m_Made.find(CPluginHandler::GetGuid(component));
    if (known == m_Made.end())
        return FindUnanswered(component, id);
    id = known->second;
    return SOURCE_RESULT_OK;
}

uint32_t CToodledoAPI::FindUnanswered(icalcomponent* component, wxString& id)
{
    id.clear();
    const wxString uid = CPluginHandler::GetGuid(component);
    const wxString mark = m_Unanswered.count(uid) ? m_Unanswered[uid] : CUnansweredMark::Of(component);
    int64_t sentAt = 0;
    wxString digest;
    if (!CUnansweredMark::Read(mark, sentAt, digest))
        return SOURCE_RESULT_OK;
    CStringMap params;
    params["modafter"] = wxString::Format("%lld", static_cast<long long>(sentAt / 1000 - c_LookBackSeconds));
    params["fields"] = CToodledoConvert::c_Fields;
    wxString reply;
    uint32_t result = CallMethod("tasks/get.php", params, reply);
    const CXMLNode root = CheckMethodResult(result, "tasks/get.php", reply);
    if (result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED)
        return result;   // until the service can tell, the change waits
    if (root.IsEmpty() || !root.Name().IsSameAs("tasks", false))
    {
        Log(2, "The service could not tell whether it made the task whose addition went unanswered: " + uid);
        return SOURCE_RESULT_OK;
    }
    const int64_t since = CUnansweredMark::Since(sentAt, CThreadHelper::GetServerTime(m_Headers)) / 1000;
    for (int i = 0; i < root.ChildCount() && id.IsEmpty(); ++i)
    {
        const CXMLNode task = root.Child(i);
        if (!task.Name().IsSameAs("task", false))
            continue;
        const wxString found = ChildText(task, "id");
        long long modified = 0;
        if (CToodledoConvert::IsDecimal(found) && !m_AddedHere.count(found) &&
            ChildText(task, "modified").ToLongLong(&modified) && modified >= since &&
            CUnansweredMark::Digest(DigestText(ChildText(task, "title"))) == digest)
            id = found;
    }
    m_Unanswered.erase(uid);
    if (!id.IsEmpty())
    {
        Log(4, "The task whose addition went unanswered was made on the service: " + uid + " is " + id);
        m_Made[uid] = id;
    }
    return SOURCE_RESULT_OK;
}

uint32_t CToodledoAPI::UploadAsMade(icalcomponent* component, const wxString& id, COffline* pOffline)
{
    icalcomponent* renamed = icalcomponent_new_clone(component);
    icalcomponent_set_uid(renamed, (CToodledoConvert::c_UidPrefix + id).utf8_str());
    CPluginHandler::RemoveXProperty(renamed, CUnansweredMark::c_Property);
    const uint32_t result = UploadTask(renamed, pOffline);
    if (result != SOURCE_RESULT_OK)
    {
        icalcomponent_free(renamed);
        return result;
    }
    m_Made.erase(CPluginHandler::GetGuid(component));
    BecomeServiceTask(component, CPluginHandler::GetGuid(renamed), pOffline);
    icalcomponent_free(renamed);
    return result;
}

void CToodledoAPI::BecomeServiceTask(icalcomponent* component, const wxString& serviceUid, COffline* pOffline)
{
    const wxString id = CToodledoConvert::TaskId(serviceUid);
    m_AddedHere.insert(id);
    // A change or removal of the item queued under its local UID meanwhile goes to this task.
    m_Made[CPluginHandler::GetGuid(component)] = id;
    // The item under its local UID leaves, without a delete sent, and comes back under the
    // service's id with everything it had.
    icalcomponent* old = icalcomponent_new_clone(component);
    const wxString localKey = COffline::GetFullID(old);
    const bool removed = pOffline && pOffline->RemovalWaits(localKey);
    if (pOffline && !removed)
        pOffline->RemoveComponent(old);
    Toskavelin_AddComponent(old, m_Handler, 0x8014);
    icalcomponent* renamed = icalcomponent_new_clone(component);
    icalcomponent_set_uid(renamed, serviceUid.utf8_str());
    CPluginHandler::RemoveXProperty(renamed, CUnansweredMark::c_Property);
    if (removed)
    {
        // Removed while its addition was on its way: the removal waits for the task made.
        pOffline->ForgetRemoval(localKey);
        pOffline->KeepRemoval(renamed);
        (void)pOffline->SaveChanges(true);
        icalcomponent_free(renamed);
        return;
    }
    // Not over a removal of the task made since: that waits to be sent.
    const bool kept = !pOffline || pOffline->WriteServerCopy(renamed);
    if (pOffline)
        (void)pOffline->SaveChanges(true);
    if (kept)
        Toskavelin_AddComponent(renamed, m_Handler, 2);
    else
        icalcomponent_free(renamed);
}

uint32_t CToodledoAPI::DeleteTask(icalcomponent* component)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    wxString id = CToodledoConvert::TaskId(uid);
    if (id.IsEmpty())
    {
        // What a new task became, or what its addition that went unanswered made, goes.
        const uint32_t found = MadeOf(component, id);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    // A task that was never on the service has nothing to delete there.
    if (id.IsEmpty())
        return SOURCE_RESULT_OK;
    CStringMap params;
    params["tasks"] = "[\"" + id + "\"]";
    wxString reply;
    uint32_t result = CallMethod("tasks/delete.php", params, reply);
    (void)CheckMethodResult(result, "tasks/delete.php", reply);
    // The calendar may show the task a new one became under the service's UID: it goes there
    // too. Which task it became is kept, as the waiting removal may be kept under either UID.
    if (result == SOURCE_RESULT_OK && m_Made.count(uid))
    {
        icalcomponent* gone = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_set_uid(gone, (CToodledoConvert::c_UidPrefix + id).utf8_str());
        if (m_Handler)
            Toskavelin_AddComponent(gone, m_Handler, 0x8004);
        else
            icalcomponent_free(gone);
    }
    return result;
}

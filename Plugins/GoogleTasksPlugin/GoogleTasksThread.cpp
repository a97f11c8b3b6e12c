#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"

#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"

namespace
{
const GoogleSyncKind c_TasksKind = {
    "Google Tasks",
    "Google Tasks Auth",
    "Google Tasks",
    "/auth/tasks",
    CGoogleTasksThread::c_Title,
    CGoogleTasksThread::c_UserAgent,
    CGoogleTasksThread::c_UserAgent,
    "Unable to authenticate to Google. Toskavelin's access to the Google Task list might have been revoked. Please "
    "refresh the calendar and authenticate Toskavelin again to your Google account.",
    ICAL_VTODO_COMPONENT,
    "tasks",
    "Unable to download the task list because getting the url has failed.",
    "The task cannot be uploaded because the target task list hasn't been defined.",
    false,
};

}   // namespace

CGoogleTasksThread::CGoogleTasksThread(CGoogleTasksHandler* handler, GoogleTasksSettings* settings)
    : CGoogleTasksThread(handler, std::unique_ptr<GoogleTasksSettings>(settings ? settings : new GoogleTasksSettings))
{
}

CGoogleTasksThread::CGoogleTasksThread(CGoogleTasksHandler* handler, std::unique_ptr<GoogleTasksSettings> settings)
    : CGoogleSync(handler, settings.get(), c_TasksKind), m_Handler(handler),
      m_Settings(std::move(settings))
{
}

CGoogleTasksThread::~CGoogleTasksThread()
{
    CSyncCopies::Free(m_WaitingForParent);
}

uint32_t CGoogleTasksThread::Lookup(bool bNoErrorOnExpiredSession, bool bPolling)
{
    return GetTaskListUrl(bNoErrorOnExpiredSession, bPolling);
}

uint32_t CGoogleTasksThread::Download(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                                      bool bNoErrorOnExpiredSession, bool bPolling)
{
    return DownloadTaskList(icalLastRead, mapOnline, bNoErrorOnExpiredSession, bPolling);
}

// ---- The lists ------------------------------------------------------------------------------

wxString CGoogleTasksThread::ListPath() const
{
    return "/tasks/v1/lists/" + m_GoogleTaskList.url + "/tasks";
}

icalcomponent* CGoogleTasksThread::Convert(const CJSONValue& task) const
{
    return CGoogleTasksConvert::ToIcalTaskComponent(task, m_Handler, m_GoogleTaskList.url);
}

uint32_t CGoogleTasksThread::GetTaskLists(CGoogleTaskListArray& lists, bool bNoErrorOnExpiredSession, bool bPolling)
{
    GoogleTransferReply reply;
    const uint32_t result = Perform(Request("/tasks/v1/users/@me/lists", "&pp=0", bNoErrorOnExpiredSession), reply);
    if (result == SOURCE_RESULT_OK)
    {
        lists = ParseTaskLists(reply.items);
        return lists.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK;
    }
    if (!bPolling)
        TellFailure(result, reply, wxGetTranslation("Unable to download the task lists.") + "\n" + reply.failure);
    return result;
}

wxArrayString CGoogleTasksThread::GetTaskLists(wxString& strError, bool bNoErrorOnExpiredSession, bool bPolling)
{
    wxArrayString names;
    if (!CGoogleTokenExchange::EnsureToken(TokenRequest(), m_Settings->auth, m_Handler, GetStopFlag(), strError))
        return names;
    CGoogleTaskListArray lists;
    if (GetTaskLists(lists, bNoErrorOnExpiredSession, bPolling) != SOURCE_RESULT_OK)
    {
        strError = wxGetTranslation("Unable to read the task lists.");
        return names;
    }
    for (const GoogleTaskList& list : lists)
        names.Add(list.name);
    return names;
}

CGoogleTaskListArray CGoogleTasksThread::ParseTaskLists(const CJSONValue& items)
{
    CGoogleTaskListArray lists;
    for (size_t i = 0; i < items.Size(); ++i)
    {
        const CJSONValue item = items.Item(i);
        GoogleTaskList list;
        list.name = item.StringMember("title");
        list.url = item.StringMember("id");
        // The id becomes a segment of every task address: Google's ids only.
        if (CGoogleConvert::IsItemId(list.url))
            lists.push_back(list);
    }
    return lists;
}

uint32_t CGoogleTasksThread::GetTaskListUrl(bool bNoErrorOnExpiredSession, bool bPolling)
{
    CGoogleTaskListArray lists;
    const uint32_t result = GetTaskLists(lists, bNoErrorOnExpiredSession, bPolling);
    if (result != SOURCE_RESULT_OK)
        return result;
    wxString available;
    for (const GoogleTaskList& list : lists)
    {
        available += list.name + "\n";
        if (m_Settings->tasklist.IsEmpty() || list.name.IsSameAs(m_Settings->tasklist, false))
        {
            m_GoogleTaskList = list;
            return SOURCE_RESULT_OK;
        }
    }
    // Told also while polling and when errors are suppressed: nothing of a list that is not
    // found is read until the name is mended. The list chosen before stays.
    const wxString body =
        m_Settings->tasklist.Contains("://")
            ? wxGetTranslation("It seems that you have entered a URL as the task list name.\nYou need to use one of "
                               "the names below instead:\n")
            : wxString::Format(wxGetTranslation("Unable to find the chosen task list (%s).\n\nAvailable lists are:\n"),
                               m_Settings->tasklist);
    CServiceReply::ShowFailure(c_Title, CalendarName(), body + available);
    return SOURCE_RESULT_OK;
}

// ---- Reading --------------------------------------------------------------------------------

wxString CGoogleTasksThread::TasksQuery(const icaltimetype& icalLastRead)
{
    if (!IsReadTime(icalLastRead))
        return "&pp=0&showCompleted=true";
    icaltimetype utc = icaltime_convert_to_zone(icalLastRead, icaltimezone_get_utc_timezone());
    return "&pp=0&updatedMin=" + CGoogleTasksConvert::FormatTime(utc) + "&showCompleted=true&showDeleted=true";
}

uint32_t CGoogleTasksThread::DownloadTaskList(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                                              bool bNoErrorOnExpiredSession, bool bPolling)
{
    m_PageLimitReached = false;
    if (m_GoogleTaskList.url.IsEmpty())
    {
        if (m_Handler)
            m_Handler->Log(16, "Unable to download the task list because getting the url has failed.");
        return SOURCE_RESULT_FAILED;
    }
    return DownloadPages(TasksQuery(icalLastRead), mapOnline, bNoErrorOnExpiredSession, bPolling);
}

uint32_t CGoogleTasksThread::DownloadItems(const wxString& query, CIcalComponentMap& mapOnline,
                                           bool bNoErrorOnExpiredSession, wxString& strPageToken, bool bPolling)
{
    strPageToken.clear();
    GoogleTransferReply reply;
    const uint32_t result = Perform(
        Request(ListPath() + wxString::Format("?maxResults=%i", c_PageSize), query, bNoErrorOnExpiredSession), reply);
    if (result != SOURCE_RESULT_OK)
    {
        if (!bPolling)
            TellFailure(result, reply, wxGetTranslation("Unable to download the calendars.") + "\n" + reply.failure);
        return result;
    }
    m_ServerTime = GetServerTime(reply.headers);
    if (Toskavelin_GetLogLevel() & 0x10)
        WriteDump(m_Handler, m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), "GoogleTasksDump.json",
                               reply.text);
    strPageToken = reply.pageToken;
    // A page without tasks comes as the list object itself.
    const bool empty = reply.items.Size() == 1 && reply.items.Item(0)["kind"].AsText() == "tasks#tasks";
    int count = 0;
    for (size_t i = 0; !empty && i < reply.items.Size() && !ShouldQuit(); ++i)
    {
        icalcomponent* component = Convert(reply.items.Item(i));
        if (!component)
            continue;
        ++count;
        icalcomponent*& slot = mapOnline[CPluginHandler::GetGuid(component)];
        if (slot)
            icalcomponent_free(slot);
        slot = component;
    }
    if (m_Handler)
        m_Handler->LogArgs(4, "Read %i tasks from task list: %s", count, m_GoogleTaskList.name);
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleTasksThread::UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead,
                                           CIcalComponentMap& mapOnline)
{
    CIcalComponentArray deleted = CreateExceptions(mapOnline);
    MergeAndHandOver(pOffline, icalLastRead, mapOnline, deleted);
    return SOURCE_RESULT_OK;
}

CIcalComponentArray CGoogleTasksThread::CreateExceptions(CIcalComponentMap& mapComponents)
{
    CIcalComponentArray deleted;
    for (auto it = mapComponents.begin(); it != mapComponents.end();)
    {
        if (CGoogleConvert::GetXProperty(it->second, "X-TOSKAVELIN-GOOGLE-STATUS")
                .IsSameAs(CGoogleTasksConvert::c_Cancelled, false))
        {
            deleted.push_back(it->second);
            it = mapComponents.erase(it);
        }
        else
            ++it;
    }
    return deleted;
}

#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"

#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"

namespace
{
bool IsReadTime(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}
}   // namespace

CGoogleTasksThread::CGoogleTasksThread(CGoogleTasksHandler* handler, GoogleTasksSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings),
      m_Account("Google Tasks Auth", "Google Tasks", "/auth/tasks")
{
    if (!m_Settings)
        m_Settings = std::make_unique<GoogleTasksSettings>();
    if (!m_Settings->proxy_password.empty())
        Toskavelin_Decode(m_Settings->proxy_password, "Proxy");
    const wxString plugin = m_Handler ? m_Handler->GetPlugin() : wxString("Google Tasks");
    InitOfflineFile(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), plugin + "-" + CalendarName() + "-Offline",
                    m_Settings->keepOfflineCopy);
}

wxThread::ExitCode CGoogleTasksThread::Entry()
{
    return HandleOperations(m_Handler, m_Settings->pollFrequency, m_Settings->retryProxy);
}

// ---- One pass -------------------------------------------------------------------------------

uint32_t CGoogleTasksThread::Initialize(COffline*, bool bPolling)
{
    if (CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, m_Account.GetService()).IsEmpty())
    {
        const uint32_t result = Authenticate(bPolling);
        if (result != SOURCE_RESULT_OK)
            return result;
    }
    // In every pass: the list may have been renamed, removed or made since.
    uint32_t result = GetTaskListUrl(true, bPolling);
    if (result != SOURCE_RESULT_AUTH_REFUSED)
        return result;
    result = Authenticate(bPolling);
    return result == SOURCE_RESULT_OK ? GetTaskListUrl(false, bPolling) : result;
}

uint32_t CGoogleTasksThread::Finalize()
{
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleTasksThread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
{
    if (m_GoogleTaskList.url.IsEmpty())
    {
        // Not a read that succeeded: the last-read time stays, so the first read once the list
        // is known is a whole one.
        if (m_Handler)
            m_Handler->Log(16, "Unable to download the task list because getting the url has failed.");
        return SOURCE_RESULT_FAILED;
    }
    CIcalComponentMap online;
    uint32_t result = DownloadTaskList(icalLastRead, online, true, bPolling);
    if (result == SOURCE_RESULT_AUTH_REFUSED && !ShouldQuit())
    {
        result = Authenticate(bPolling);
        if (result == SOURCE_RESULT_OK && !ShouldQuit())
            result = DownloadTaskList(icalLastRead, online, false, bPolling);
    }
    if (result == SOURCE_RESULT_OK && !ShouldQuit())
    {
        m_KeepLastReadTime = m_PageLimitReached;
        return UpdateOffline(pOffline, icalLastRead, online);
    }
    for (auto& entry : online)
        icalcomponent_free(entry.second);
    return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;
}

// ---- The lists ------------------------------------------------------------------------------

GoogleTokenRequest CGoogleTasksThread::TokenRequest()
{
    GoogleTokenRequest request;
    request.connection = GoogleConnection::Of(this, *m_Settings);
    request.account = &m_Account;
    request.userAgent = c_UserAgent;
    request.title = c_Title;
    request.revokedMessage =
        "Unable to authenticate to Google. Toskavelin's access to the Google Task list might have been revoked. Please "
        "refresh the calendar and authenticate Toskavelin again to your Google account.";
    request.calendar = CalendarName();
    request.email = m_Settings->email;
    request.httpPort = m_Settings->httpPort;
    request.suppressErrors = m_Settings->suppressErrors;
    request.reportWriteFailure = true;
    return request;
}

uint32_t CGoogleTasksThread::Authenticate(bool bPolling)
{
    return CGoogleTokenExchange::Authenticate(TokenRequest(), m_Settings->auth, bPolling, m_Handler, GetStopFlag());
}

GoogleTransferRequest CGoogleTasksThread::Request(const wxString& path, const wxString& query,
                                                  bool bNoErrorOnExpiredSession) const
{
    GoogleTransferRequest request;
    request.url = CGoogleRequest::ApiRoot() + path;
    request.query = query;
    request.apiKey = CGoogleRequest::ChooseApiKey(m_Settings->auth.apiKey);
    request.accessToken = CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, m_Account.GetService());
    request.userAgent = c_UserAgent;
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    return request;
}

uint32_t CGoogleTasksThread::Perform(const GoogleTransferRequest& request, GoogleTransferReply& reply)
{
    GoogleTransferRequest connected = request;
    connected.connection = GoogleConnection::Of(this, *m_Settings);
    const uint32_t result = CGoogleTransfer::Perform(connected, reply, m_Handler, GetStopFlag());
    if (result == SOURCE_RESULT_OK)
        m_ToldUnavailable = false;
    return result;
}

wxString CGoogleTasksThread::ListPath() const
{
    return "/tasks/v1/lists/" + m_GoogleTaskList.url + "/tasks";
}

wxString CGoogleTasksThread::CalendarName() const
{
    return m_Handler ? m_Handler->GetName() : wxString();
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
    if (!bPolling && !m_Settings->suppressErrors && CGoogleSync::MayTell(result, reply, m_ToldUnavailable))
        CGoogleRequest::ShowFailure(c_Title, CalendarName(),
                                    wxGetTranslation("Unable to download the task lists.") + "\n" + reply.failure);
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
    CGoogleRequest::ShowFailure(c_Title, CalendarName(), body + available);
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
    const wxString query = TasksQuery(icalLastRead);
    wxString token;
    uint32_t result = DownloadItems(query, mapOnline, bNoErrorOnExpiredSession, token, bPolling);
    int loopCount = c_MaxPages - 1;
    while (result == SOURCE_RESULT_OK && !token.IsEmpty() && loopCount >= 1 && !ShouldQuit())
    {
        result = DownloadItems(query + "&pageToken=" + CGoogleSync::EscapeToken(token), mapOnline,
                               bNoErrorOnExpiredSession, token, bPolling);
        --loopCount;
    }
    if (loopCount == 0)
    {
        if (m_Handler)
            m_Handler->Log(2, "Loop count exceeded. The downloading might be looping forever or there are a lot of tasks.");
        m_PageLimitReached = result == SOURCE_RESULT_OK && !token.IsEmpty();
    }
    return result;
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
        if (!bPolling && !m_Settings->suppressErrors && CGoogleSync::MayTell(result, reply, m_ToldUnavailable))
            CGoogleRequest::ShowFailure(c_Title, CalendarName(),
                                        wxGetTranslation("Unable to download the calendars.") + "\n" + reply.failure);
        return result;
    }
    m_ServerTime = GetServerTime(reply.headers);
    if (Toskavelin_GetLogLevel() & 0x10)
        CGoogleSync::WriteDump(m_Handler, m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), "GoogleTasksDump.json",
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
    if (pOffline && m_Handler)
    {
        // Changes only, or a read cut short: what is missing from it is not gone.
        const bool bDontRemoveMissing = IsReadTime(icalLastRead) || m_PageLimitReached;
        MergeWithOffline(m_Handler, pOffline, mapOnline, deleted, bDontRemoveMissing, m_Settings->lastSync);
    }
    CGoogleSync::HandOver(m_Handler, mapOnline, deleted, [this] { return ShouldQuit(); });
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

#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"

#include <wx/intl.h>

#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

CGoogleTasksThread::CGoogleTasksThread(CGoogleTasksHandler* handler, GoogleTasksSettings* settings)
    : m_Handler(handler), m_Settings(settings), m_Account("Google Tasks Auth", "Google Tasks", "/auth/tasks")
{
}

GoogleTokenRequest CGoogleTasksThread::TokenRequest() const
{
    GoogleTokenRequest request;
    request.account = &m_Account;
    request.userAgent = c_UserAgent;
    request.title = c_Title;
    request.revokedMessage =
        "Unable to authenticate to Google. Toskavelin's access to the Google Task list might have been revoked. Please "
        "refresh the calendar and authenticate Toskavelin again to your Google account.";
    request.calendar = m_Handler ? m_Handler->GetName() : wxString();
    request.email = m_Settings->email;
    request.httpPort = m_Settings->httpPort;
    request.suppressErrors = m_Settings->suppressErrors;
    request.reportWriteFailure = true;
    return request;
}

uint32_t CGoogleTasksThread::Authenticate(bool bPolling)
{
    return CGoogleTokenExchange::Authenticate(TokenRequest(), m_Settings->auth, bPolling, m_Handler, nullptr);
}

uint32_t CGoogleTasksThread::GetTaskLists(CGoogleTaskListArray& lists, bool bNoErrorOnExpiredSession, bool bPolling)
{
    GoogleTransferRequest request;
    request.url = CGoogleRequest::ApiRoot() + "/tasks/v1/users/@me/lists";
    request.query = "&pp=0";
    request.apiKey = CGoogleRequest::ChooseApiKey(m_Settings->auth.apiKey);
    request.accessToken = CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, m_Account.GetService());
    request.userAgent = c_UserAgent;
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GoogleTransferReply reply;
    const uint32_t result = CGoogleTransfer::Perform(request, reply, m_Handler, nullptr);
    if (result == SOURCE_RESULT_OK)
    {
        lists = ParseTaskLists(reply.items);
        return lists.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK;
    }
    if (result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED && !bPolling &&
        !m_Settings->suppressErrors)
        CGoogleRequest::ShowFailure(c_Title, m_Handler ? m_Handler->GetName() : wxString(),
                                    wxGetTranslation("Unable to download the task lists.") + "\n" + reply.failure);
    return result;
}

wxArrayString CGoogleTasksThread::GetTaskLists(wxString& strError, bool bNoErrorOnExpiredSession, bool bPolling)
{
    wxArrayString names;
    if (!CGoogleTokenExchange::EnsureToken(TokenRequest(), m_Settings->auth, m_Handler, nullptr, strError))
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
        if (!list.url.IsEmpty())
            lists.push_back(list);
    }
    return lists;
}
